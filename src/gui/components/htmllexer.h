// The source editor's colouring of HTML: the editor component asks for the styles
// of a range of lines and this lexer gives them from htmlstyling's scan, keeping
// the scan's state at the end of each line with that line.
#pragma once

#include <Qsci/qscilexercustom.h>

#include <vector>

class HtmlLexer : public QsciLexerCustom {
    Q_OBJECT
public:
    explicit HtmlLexer(QObject *parent = nullptr);

    const char *language() const override;
    QString description(int style) const override;
    QColor defaultColor(int style) const override;
    QColor defaultPaper(int style) const override;
    void styleText(int start, int end) override;

    // A document that is not text (a binary file, one with NUL bytes) is shown
    // without colours: every byte gets the text style.
    void setPlain(bool plain);
    bool isPlain() const { return m_plain; }

private:
    bool m_plain = false;
    std::vector<unsigned char> m_styles; // kept between calls: no allocation per range
};
