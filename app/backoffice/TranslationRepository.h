#pragma once

#include "backoffice/NameTranslations.h"
#include "data/tables/LanguagesTable.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>

class AppDatabase;
class Connection;
class LiveQuery;
class QObject;
class SyncWriteContext;

// The branch's languages and the translated names of catalog rows. A translation is one row
// per (entity type, entity id, field, language) for ever: clearing it marks the row deleted and
// a later text revives the same row, so no device ever holds two rows of one key.
class TranslationRepository
{
public:
    TranslationRepository(AppDatabase& database, SyncWriteContext& writer);

    // Live, active languages: the default first, then by code.
    LiveQuery* watchActiveLanguages(QObject* receiver, std::function<void(const QList<Language>&)> onResult);
    // Language code → text of the live "name" translations of one row.
    [[nodiscard]] QCoro::Task<NameTranslations> loadNameTranslations(QString entityType, QString entityId);
    // In one transaction; see writeNameTranslations.
    QCoro::Task<void> saveNameTranslations(QString entityType, QString entityId, NameTranslations texts);
    // Entity id → text of the live "name" translations of one kind in one language.
    LiveQuery* watchNameTranslations(QString entityType,
                                     QString languageCode,
                                     QObject* receiver,
                                     std::function<void(const QHash<QString, QString>&)> onResult);
    // The code of the live language flagged default, else "tr".
    [[nodiscard]] QCoro::Task<QString> defaultDocumentLanguage();

    // Inside a transaction on the worker: for each language, text trimmed; an empty text marks
    // a live row deleted; an unchanged text writes nothing; any other text updates the row of
    // that key (reviving a deleted one under its id) or inserts a new one.
    static void writeNameTranslations(Connection& connection,
                                      const AppDatabase& database,
                                      SyncWriteContext& writer,
                                      const QString& entityType,
                                      const QString& entityId,
                                      const NameTranslations& texts);

private:
    AppDatabase& m_database;
    SyncWriteContext& m_writer;
};

// The code of the first language flagged default, else "tr".
[[nodiscard]] QString defaultLanguageCode(const QList<Language>& languages);
// A language code in its current form: deprecated ISO 639 codes ("iw", "in", "ji", "jw",
// "mo") become their successors; the region is dropped.
[[nodiscard]] QString canonicalLanguageCode(const QString& code);
