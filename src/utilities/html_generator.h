/*
 * Interface for writing HTML through calls that each append one piece, so the call order is the
 * document order. Rows belong between beginTable and endTable, and cells between beginRow and
 * endRow.
 */
#ifndef QFT_UTILITIES_HTML_GENERATOR_H
#define QFT_UTILITIES_HTML_GENERATOR_H

#include <QColor>
#include <QHash>
#include <QString>

namespace NUtilities
{

// Builds a small HTML document piece by piece. It only concatenates: caller
// texts are inserted unescaped and unbalanced tables or rows are not fixed.
class CHtmlGenerator
{
public:
    // The cell methods take the alignment as a plain int, so other numbers can reach them; those
    // are shown left-aligned.
    enum EAlignment
    {
        E_ALIGNMENT_LEFT = 0,
        E_ALIGNMENT_RIGHT = 1,
        E_ALIGNMENT_CENTER = 2,
        E_ALIGNMENT_JUSTIFY = 3
    };

    CHtmlGenerator();
    virtual ~CHtmlGenerator();

    QString getHtml() const;

    void addHeading(unsigned int a_uiLevel, const QString& a_roText);
    void addParagraph(const QString& a_roText);
    void addLineBreak();
    void addHtml(const QString& a_roHtml);

    void beginTable(unsigned int a_uiCellPadding, double a_dWidthPercent);
    void endTable();
    void beginRow(const QColor& a_roColor);
    void endRow();

    void addCell(const QString& a_roText, double a_dWidthPercent, int a_iAlignment, unsigned int a_uiColSpan,
        unsigned int a_uiRowSpan);
    void addHeaderCell(const QString& a_roText, double a_dWidthPercent, int a_iAlignment, unsigned int a_uiColSpan,
        unsigned int a_uiRowSpan);

protected:
    // Body content only, without the html and body tags.
    QString m_html;
    // Colour of the latest beginRow, opaque white before the first; its alpha is not written out.
    QColor m_rowColor;
    QHash<int, QString> m_alignmentNames;
    int m_openTables;
    int m_openRows;

private:
    void appendCell(bool a_bHeader, const QString& a_roText, double a_dWidthPercent, int a_iAlignment,
        unsigned int a_uiColSpan, unsigned int a_uiRowSpan);
};

} // namespace NUtilities

#endif
