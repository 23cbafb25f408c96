#pragma once

// An index of the schema: its name and its complete creation statement, executed unchanged.
#include <QString>

class IndexDefinition
{
public:
    IndexDefinition(QString name, QString statement)
        : m_name(std::move(name))
        , m_statement(std::move(statement))
    {
    }

    [[nodiscard]] const QString& name() const { return m_name; }
    [[nodiscard]] const QString& createStatement() const { return m_statement; }

private:
    QString m_name;
    QString m_statement;
};
