/*
 * Keeps preview outputs newest first, drops the oldest beyond the limit, and signals only when the
 * list changes.
 */
#include "printing/PreviewOutput.h"

void PrintPreviewStore::add(PreviewOutput output)
{
    m_outputs.prepend(std::move(output));
    while (m_outputs.size() > maxOutputs)
        m_outputs.removeLast();
    emit outputsChanged();
}

void PrintPreviewStore::clear()
{
    if (m_outputs.isEmpty())
        return;
    m_outputs.clear();
    emit outputsChanged();
}
