#pragma once

#include <QSyntaxHighlighter>

class QTextDocument;

// Colours the start/end G-code: placeholders in braces blue, comments after
// ";" dark green. A brace left open at a line's end carries into the next
// lines through the block state (1 inside, 0 outside).
class CSyntaxHighlighter : public QSyntaxHighlighter
{
public:
    explicit CSyntaxHighlighter(QTextDocument *parent);

protected:
    void highlightBlock(const QString &text) override;
};
