/*
 * Walks each line once, painting a brace range when its closing brace is met and a comment as soon
 * as its semicolon is, so later formats overwrite earlier ones.
 */
#include "csyntaxhighlighter.h"

#include <QTextCharFormat>

CSyntaxHighlighter::CSyntaxHighlighter(QTextDocument *parent) : QSyntaxHighlighter(parent) { }

void CSyntaxHighlighter::highlightBlock(const QString &text)
{
    QTextCharFormat placeholder;
    placeholder.setForeground(Qt::blue);
    QTextCharFormat comment;
    comment.setForeground(Qt::darkGreen);

    // The first line has no predecessor and reports -1, which counts as outside a brace.
    int state = previousBlockState() == 1 ? 1 : 0;
    int begin = 0;
    for (int i = 0; i < text.length(); ++i) {
        const QChar c = text.at(i);
        if (state == 1) {
            if (c == QLatin1Char('}')) {
                setFormat(begin, i - begin + 1, placeholder);
                state = 0;
            }
        } else if (c == QLatin1Char(';')) {
            // The scan goes on: a brace inside the comment still opens a range.
            setFormat(i, text.length() - i, comment);
        } else if (c == QLatin1Char('{')) {
            begin = i;
            state = 1;
        }
    }
    if (state == 1)
        setFormat(begin, text.length() - begin, comment);
    // A changed state makes Qt highlight the following line again too.
    setCurrentBlockState(state);
}
