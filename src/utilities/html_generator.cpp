/*
 * Appends each piece of markup to m_html in call order, while getHtml adds the outer document tags
 * around it. Cells take their background from m_rowColor, which beginRow sets, so beginRow has to
 * come before the cells of its row. Both kinds of cell go through appendCell, which looks up the
 * alignment word in the table filled by the constructor.
 */
#include "utilities/html_generator.h"

namespace NUtilities
{

namespace
{

// printf's %g: six significant digits, point as decimal separator.
QString generalNumber(double a_dValue)
{
    return QString::number(a_dValue, 'g', 6);
}

QString twoHexDigits(int a_iChannel)
{
    // Padded with a zero to two digits, so that 10 becomes 0a and the colour string keeps six
    // digits.
    return QString("%1").arg(a_iChannel, 2, 16, QChar('0'));
}

} // namespace

CHtmlGenerator::CHtmlGenerator()
    : m_rowColor(255, 255, 255, 255)
    , m_openTables(0)
    , m_openRows(0)
{
    m_alignmentNames.insert(E_ALIGNMENT_LEFT, "left");
    m_alignmentNames.insert(E_ALIGNMENT_RIGHT, "right");
    m_alignmentNames.insert(E_ALIGNMENT_CENTER, "center");
    m_alignmentNames.insert(E_ALIGNMENT_JUSTIFY, "justify");
}

CHtmlGenerator::~CHtmlGenerator() = default;

QString CHtmlGenerator::getHtml() const
{
    // The outer tags are added to the result and not to m_html, so this can be called repeatedly
    // and more content can follow.
    return QString("<html><head></head><body>") + m_html + QString("</body></html>");
}

void CHtmlGenerator::addHeading(unsigned int a_uiLevel, const QString& a_roText)
{
    // Held to the levels HTML knows: 0 becomes h1 and 9 becomes h6.
    unsigned int uiLevel = a_uiLevel;
    if (uiLevel == 0)
        uiLevel = 1;
    else if (uiLevel > 6)
        uiLevel = 6;
    // The text is joined with + and not passed through arg, so a %1 inside it stays as it is.
    m_html += QString("<h%1>").arg(uiLevel) + a_roText + QString("</h%1>").arg(uiLevel);
}

void CHtmlGenerator::addParagraph(const QString& a_roText)
{
    m_html += QString("<p>") + a_roText + QString("</p>");
}

void CHtmlGenerator::addLineBreak()
{
    m_html += QString("<br />");
}

void CHtmlGenerator::addHtml(const QString& a_roHtml)
{
    m_html += a_roHtml;
}

void CHtmlGenerator::beginTable(unsigned int a_uiCellPadding, double a_dWidthPercent)
{
    m_html += QString("<table cellpadding=%1 width=%2%>").arg(a_uiCellPadding).arg(generalNumber(a_dWidthPercent));
    ++m_openTables;
}

void CHtmlGenerator::endTable()
{
    --m_openTables;
    m_html += QString("</table>");
}

void CHtmlGenerator::beginRow(const QColor& a_roColor)
{
    ++m_openRows;
    // Kept for the cells that follow; the tr tag itself carries no colour.
    m_rowColor = a_roColor;
    m_html += QString("<tr>");
}

void CHtmlGenerator::endRow()
{
    --m_openRows;
    m_html += QString("</tr>");
}

void CHtmlGenerator::addCell(const QString& a_roText, double a_dWidthPercent, int a_iAlignment,
    unsigned int a_uiColSpan, unsigned int a_uiRowSpan)
{
    appendCell(false, a_roText, a_dWidthPercent, a_iAlignment, a_uiColSpan, a_uiRowSpan);
}

void CHtmlGenerator::addHeaderCell(const QString& a_roText, double a_dWidthPercent, int a_iAlignment,
    unsigned int a_uiColSpan, unsigned int a_uiRowSpan)
{
    appendCell(true, a_roText, a_dWidthPercent, a_iAlignment, a_uiColSpan, a_uiRowSpan);
}

void CHtmlGenerator::appendCell(bool a_bHeader, const QString& a_roText, double a_dWidthPercent, int a_iAlignment,
    unsigned int a_uiColSpan, unsigned int a_uiRowSpan)
{
    const QString oColor =
        twoHexDigits(m_rowColor.red()) + twoHexDigits(m_rowColor.green()) + twoHexDigits(m_rowColor.blue());
    // An alignment number without an entry in the table falls back to left.
    const QString oAlignment = m_alignmentNames.value(a_iAlignment, m_alignmentNames.value(E_ALIGNMENT_LEFT));

    QString oCell = a_bHeader ? QString("<th bgcolor=") : QString("<td bgcolor=");
    oCell += QString("\"#") + oColor + QString("\" align=\"") + oAlignment + QString("\"");
    // A width of zero or less leaves the attribute out, as spans of 0 or 1 do below.
    if (a_dWidthPercent > 0.0)
        oCell += QString(" width=%1%").arg(generalNumber(a_dWidthPercent));
    if (a_uiColSpan > 1)
        oCell += QString(" colspan=%1").arg(a_uiColSpan);
    if (a_uiRowSpan > 1)
        oCell += QString(" rowspan=%1").arg(a_uiRowSpan);
    if (a_bHeader)
        oCell += QString("><b>") + a_roText + QString("</b></th>");
    else
        oCell += QString(">") + a_roText + QString("</td>");
    m_html += oCell;
}

} // namespace NUtilities
