/*
 * Wraps a plain text editor in a form field whose height follows the number of lines typed. Each
 * change runs in order: cut to the limit, clear the error, refit the height, emit the text.
 */
#include "shell/ui/FormTextArea.h"

#include "shell/ui/Widgets.h"

#include <QPlainTextEdit>
#include <QTextBlock>

FormTextArea::FormTextArea(const QString& key,
                           const QString& label,
                           const QString& text,
                           int minLines,
                           int maxLines,
                           QWidget* parent)
    : FormField(key, label, parent)
    , m_input(new QPlainTextEdit(this))
    , m_minLines(minLines)
    , m_maxLines(maxLines)
{
    setObjectName(key + QStringLiteral("-field"));
    m_input->setObjectName(key);
    m_input->setFont(textFont(TextStyle::bodyLarge));
    m_input->setTabChangesFocus(true);
    m_input->setPlainText(text);
    setControl(m_input);
    // Called directly because the initial text was set before the signal was connected.
    fitHeight();
    connect(m_input, &QPlainTextEdit::textChanged, this, [this] {
        QString typed = m_input->toPlainText();
        if (typed.size() > maxTypedLength) {
            typed.truncate(maxTypedLength);
            // Blocked so that replacing the text does not run this handler again. The replacement
            // also resets the cursor, hence the move to the end.
            const QSignalBlocker block(m_input);
            m_input->setPlainText(typed);
            m_input->moveCursor(QTextCursor::End);
        }
        setError(std::nullopt);
        fitHeight();
        emit textEdited(typed);
    });
}

QString FormTextArea::text() const { return m_input->toPlainText(); }

void FormTextArea::fitHeight()
{
    // Blocks are paragraphs, so wrapped lines add no height. With limits 2 and 6, one block gives
    // 2 lines and nine give 6.
    const int lines = std::clamp(m_input->document()->blockCount(), m_minLines, m_maxLines);
    const int height = m_input->fontMetrics().lineSpacing() * lines +
                       2 * int(m_input->document()->documentMargin()) + m_input->frameWidth() * 2 + 8;
    m_input->setFixedHeight(height);
}
