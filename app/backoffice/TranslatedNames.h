#pragma once

// The names to show for one kind of catalog row in one UI language, kept live. In the branch's
// default language the stored names are already right, so the map stays empty; in any other
// language it follows the live translations. A row without a translation shows its stored name
// (also while the map is still loading).
#include <QHash>
#include <QObject>
#include <QString>

class TranslationRepository;

class TranslatedNames : public QObject
{
    Q_OBJECT
public:
    TranslatedNames(TranslationRepository& repository,
                    QString entityType,
                    QString languageCode,
                    QObject* parent = nullptr);

    [[nodiscard]] const QHash<QString, QString>& names() const { return m_names; }
    [[nodiscard]] QString nameOf(const QString& entityId, const QString& storedName) const;

signals:
    void changed();

private:
    QHash<QString, QString> m_names;
};

// The translation of `entityId` in `names` when there is one, else the stored name.
[[nodiscard]] QString translatedName(const QHash<QString, QString>& names,
                                     const QString& entityId,
                                     const QString& storedName);
