/*
 * Looks up the default language once, then follows the name translations of one entity type unless
 * the requested language is that default. Each result replaces the whole map and emits changed;
 * lookups fall back to the stored name.
 */
#include "backoffice/TranslatedNames.h"

#include "backoffice/TranslationRepository.h"

#include <QCoroTask>

TranslatedNames::TranslatedNames(TranslationRepository& repository,
                                 QString entityType,
                                 QString languageCode,
                                 QObject* parent)
    : QObject(parent)
{
    // A regional code such as "en-US" becomes "en" before it is compared or queried.
    const QString code = canonicalLanguageCode(languageCode);
    QCoro::connect(repository.defaultDocumentLanguage(), this,
                   [this, &repository, entityType, code](const QString& defaultCode) {
                       if (code == defaultCode)
                           return;
                       repository.watchNameTranslations(entityType, code, this,
                                                        [this](const QHash<QString, QString>& names) {
                                                            // Replacing the map rather than merging also drops
                                                            // names whose translation was cleared.
                                                            m_names = names;
                                                            emit changed();
                                                        });
                   });
}

QString TranslatedNames::nameOf(const QString& entityId, const QString& storedName) const
{
    return translatedName(m_names, entityId, storedName);
}

QString translatedName(const QHash<QString, QString>& names,
                       const QString& entityId,
                       const QString& storedName)
{
    const auto it = names.constFind(entityId);
    return it == names.cend() ? storedName : it.value();
}
