/*
 * Checks the exact text the generator appends for headings, paragraphs, tables, rows and cells.
 * The tests call the adding methods and compare the accumulated document, mostly through body,
 * which strips the fixed frame. Attribute order, spacing and number format are all part of the
 * expected strings. Elements that a test leaves open stay open in the output, so the expected text
 * often lacks end tags.
 */
#include "utilities/html_generator.h"

#include "test_helpers.h"

#include <gtest/gtest.h>

#include <limits>

using NUtilities::CHtmlGenerator;

namespace
{

// Exposes the open-element counters, which no operation reads back.
class CHtmlGeneratorProbe : public CHtmlGenerator
{
public:
    int openTables() const
    {
        return m_openTables;
    }
    int openRows() const
    {
        return m_openRows;
    }
};

QString body(const CHtmlGenerator& a_roGenerator)
{
    const QString oHtml = a_roGenerator.getHtml();
    const QString oHead("<html><head></head><body>");
    const QString oTail("</body></html>");
    // EXPECT is used because ASSERT macros return without a value and do not compile in a function
    // returning QString. If the frame is wrong, the text returned below is cut at the wrong places
    // as well.
    EXPECT_TRUE(oHtml.startsWith(oHead));
    EXPECT_TRUE(oHtml.endsWith(oTail));
    return oHtml.mid(oHead.size(), oHtml.size() - oHead.size() - oTail.size());
}

} // namespace

TEST(HtmlGenerator, EmptyDocumentAndTextPieces)
{
    CHtmlGenerator oGenerator;
    EXPECT_EQ(oGenerator.getHtml(), QString("<html><head></head><body></body></html>"));

    // Levels are limited to 1 to 6: 0 becomes h1 and 9 becomes h6.
    oGenerator.addHeading(0, "T");
    oGenerator.addHeading(9, "T");
    oGenerator.addHeading(3, "T");
    // The text goes in unescaped, so "&" and "<i>" reach the document as markup.
    oGenerator.addParagraph("a & b <i>");
    oGenerator.addLineBreak();
    oGenerator.addHtml("<hr>");
    EXPECT_EQ(body(oGenerator), QString("<h1>T</h1><h6>T</h6><h3>T</h3><p>a & b <i></p><br /><hr>"));
    // Taking the document does not change it.
    EXPECT_EQ(oGenerator.getHtml(), oGenerator.getHtml());
}

TEST(HtmlGenerator, TablesRowsAndCells)
{
    struct TCase
    {
        // Passed to beginRow, yet it appears as bgcolor on the cell and not on the tr element.
        QColor oRow;
        bool bHeader;
        double dWidth;
        int iAlign;
        unsigned int uiColSpan;
        unsigned int uiRowSpan;
        const char* pcExpected;
    };
    const double dNan = std::numeric_limits<double>::quiet_NaN();
    // Alignments 1, 2 and 3 give right, center and justify; 0, 7 and -1 give left. A width is
    // written only when positive, so 0, -5 and NaN leave it out, and a span only when above 1. The
    // alpha value 4 in the third colour does not show in "#010203".
    const TCase aoCases[] = {
        {QColor(255, 128, 0), false, 0.0, 1, 1, 1, "<td bgcolor=\"#ff8000\" align=\"right\">x</td>"},
        {QColor(255, 255, 255), false, 50.0, 2, 2, 3,
            "<td bgcolor=\"#ffffff\" align=\"center\" width=50% colspan=2 rowspan=3>x</td>"},
        {QColor(1, 2, 3, 4), false, -5.0, 3, 0, 0, "<td bgcolor=\"#010203\" align=\"justify\">x</td>"},
        {QColor(255, 255, 255), true, 0.0, 7, 1, 1, "<th bgcolor=\"#ffffff\" align=\"left\"><b>x</b></th>"},
        {QColor(0, 0, 0), true, 33.333333, -1, 1, 2,
            "<th bgcolor=\"#000000\" align=\"left\" width=33.3333% rowspan=2><b>x</b></th>"},
        {QColor(16, 15, 255), false, dNan, 0, 4, 1, "<td bgcolor=\"#100fff\" align=\"left\" colspan=4>x</td>"},
    };
    for (const TCase& roCase : aoCases)
    {
        CHtmlGenerator oGenerator;
        oGenerator.beginRow(roCase.oRow);
        if (roCase.bHeader)
            oGenerator.addHeaderCell("x", roCase.dWidth, roCase.iAlign, roCase.uiColSpan, roCase.uiRowSpan);
        else
            oGenerator.addCell("x", roCase.dWidth, roCase.iAlign, roCase.uiColSpan, roCase.uiRowSpan);
        EXPECT_EQ(body(oGenerator), QString("<tr>") + QString(roCase.pcExpected));
    }

    // A new generator's cells are white.
    CHtmlGenerator oFresh;
    // A cell is accepted without a row having been begun.
    oFresh.addCell("y", 0.0, 0, 1, 1);
    EXPECT_EQ(body(oFresh), QString("<td bgcolor=\"#ffffff\" align=\"left\">y</td>"));
}

TEST(HtmlGenerator, TableWidthsAndUnbalancedCounters)
{
    CHtmlGeneratorProbe oGenerator;
    oGenerator.beginTable(2, 100.0);
    oGenerator.beginTable(0, 33.333333);
    // Widths carry six significant digits, so 33.333333 is cut to 33.3333 and 1e7 switches to
    // exponent form.
    oGenerator.beginTable(1, 1e7);
    EXPECT_EQ(oGenerator.openTables(), 3);
    EXPECT_EQ(body(oGenerator), QString("<table cellpadding=2 width=100%><table cellpadding=0 width=33.3333%>"
                                        "<table cellpadding=1 width=1e+07%>"));

    CHtmlGeneratorProbe oUnbalanced;
    oUnbalanced.endTable();
    oUnbalanced.endRow();
    oUnbalanced.beginRow(Qt::red);
    oUnbalanced.beginRow(Qt::red);
    // The counters are not held at zero: one endTable on a new generator gives -1, and the rows go
    // from 0 to -1, 0 and 1.
    EXPECT_EQ(oUnbalanced.openTables(), -1);
    EXPECT_EQ(oUnbalanced.openRows(), 1);
    EXPECT_EQ(body(oUnbalanced), QString("</table></tr><tr><tr>"));
}
