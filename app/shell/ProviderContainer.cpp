#include "shell/ProviderContainer.h"

#include <QUuid>

ProviderContainer::ProviderContainer(QString scopeKey)
    : m_scopeKey(std::move(scopeKey))
{
}

ProviderContainer::~ProviderContainer()
{
    m_values.clear();
    while (!m_created.empty())
        m_created.pop_back();
}

QString ProviderContainer::newScopeKey() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }
