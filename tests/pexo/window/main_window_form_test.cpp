// The main window's form on a bare QMainWindow: the window's own constructor
// changes texts afterwards (input masks), so the form is checked alone.
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <gtest/gtest.h>

#include "ui_pexo_main_window.h"

namespace {

// Sets up the generated form on a plain main window, afresh for each test, and compares it with
// tables of expected values. The tables name widgets by object name, and child() turns the name
// into a typed pointer; where the name does not matter, the tests use the form's own members.
// Geometry, size policies, fonts, grid cells, ranges and focus order are checked without showing
// the window or running any program logic.
class MainWindowFormTest : public ::testing::Test
{
protected:
    void SetUp() override { m_oForm.setupUi(&m_oWindow); }

    // A failed EXPECT does not end the caller, which gets the null pointer back and has to assert
    // before using it.
    template <typename T> T* child(const char* a_pcName)
    {
        T* poChild = m_oWindow.findChild<T*>(a_pcName);
        EXPECT_NE(poChild, nullptr) << a_pcName;
        return poChild;
    }

    QMainWindow m_oWindow;
    // Holds plain pointers to widgets that belong to m_oWindow, so they are valid only as long as
    // the window exists.
    Ui::CPexoMainWindow m_oForm;
};

// One row of the size policy table: the object name and the two policies expected for it.
struct SPolicy
{
    const char* m_pcName;
    QSizePolicy::Policy m_eHorizontal;
    QSizePolicy::Policy m_eVertical;
};

TEST_F(MainWindowFormTest, WindowFrameAndSections)
{
    EXPECT_EQ(m_oWindow.objectName(), "CPexoMainWindow");
    EXPECT_EQ(m_oWindow.windowTitle(), "Quilmoran Flash Tool ");
    EXPECT_EQ(m_oWindow.size(), QSize(806, 694));
    EXPECT_EQ(m_oWindow.minimumSize(), QSize(721, 0));
    EXPECT_EQ(m_oWindow.sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
    EXPECT_EQ(m_oWindow.sizePolicy().verticalPolicy(), QSizePolicy::Minimum);
    EXPECT_EQ(m_oWindow.centralWidget(), m_oForm.centralwidget);
    EXPECT_EQ(m_oForm.centralwidget->minimumSize(), QSize(550, 510));
    EXPECT_TRUE(m_oForm.scrollArea->widgetResizable());
    EXPECT_EQ(m_oForm.scrollArea->widget(), m_oForm.scrollAreaWidgetContents);
    // menuBar() creates an empty bar if the window has none, so the call is valid here; no actions
    // means the form itself brings no menus.
    EXPECT_EQ(m_oWindow.menuBar()->actions().size(), 0);

    const QStringList oSections = {"widgetFileSelection", "widgetFileView", "widgetConnectionView", "widgetStatus",
                                   "widgetFlashButton"};
    QVBoxLayout* poPage = m_oForm.verticalLayout_5;
    // The loop below indexes the layout and the list together, so the lengths must agree first.
    ASSERT_EQ(poPage->count(), oSections.size());
    for (int i = 0; i < oSections.size(); ++i) {
        // widget() is null for a spacer or a nested layout, so the assertion also shows that the
        // page consists of section widgets only.
        QWidget* poSection = poPage->itemAt(i)->widget();
        ASSERT_NE(poSection, nullptr);
        EXPECT_EQ(poSection->objectName(), oSections[i]);
        QLayout* poLayout = poSection->layout();
        EXPECT_EQ(poLayout->sizeConstraint(), QLayout::SetDefaultConstraint);
        // Only top and bottom are checked: the sections add no vertical margin of their own
        // between one another.
        EXPECT_EQ(poLayout->contentsMargins().top(), 0) << qPrintable(oSections[i]);
        EXPECT_EQ(poLayout->contentsMargins().bottom(), 0) << qPrintable(oSections[i]);
    }
}

TEST_F(MainWindowFormTest, SizePolicies)
{
    const QList<SPolicy> oPolicies = {
        {"centralwidget", QSizePolicy::Expanding, QSizePolicy::Expanding},
        {"scrollAreaWidgetContents", QSizePolicy::MinimumExpanding, QSizePolicy::Ignored},
        {"widgetFileView", QSizePolicy::Preferred, QSizePolicy::Preferred},
        {"groupBoxExtendedFileView", QSizePolicy::Preferred, QSizePolicy::Ignored},
        {"groupBoxInfo", QSizePolicy::Preferred, QSizePolicy::Preferred},
        {"lineEditFileName", QSizePolicy::Expanding, QSizePolicy::Fixed},
        {"label_5", QSizePolicy::Preferred, QSizePolicy::Fixed},
        {"labelDevice", QSizePolicy::Preferred, QSizePolicy::Fixed},
        {"labelSizeExt", QSizePolicy::Preferred, QSizePolicy::Fixed},
        {"lineEditOffsetNextHeader", QSizePolicy::Minimum, QSizePolicy::Fixed},
        {"comboBoxPortSelection", QSizePolicy::Expanding, QSizePolicy::Fixed},
        {"labelSize_2", QSizePolicy::Expanding, QSizePolicy::Fixed},
        {"widgetValueResetDelay", QSizePolicy::Expanding, QSizePolicy::Preferred},
        {"spinBoxTimeToWaitBeforePexo", QSizePolicy::Preferred, QSizePolicy::Fixed},
        {"label_3", QSizePolicy::Preferred, QSizePolicy::Fixed},
        {"labelResult", QSizePolicy::MinimumExpanding, QSizePolicy::Fixed},
        {"pushButtonFlash", QSizePolicy::Fixed, QSizePolicy::Fixed},
    };
    for (const SPolicy& roPolicy : oPolicies) {
        // Looked up as QWidget, the common base, so one table can hold labels, edits, spin boxes
        // and containers.
        QWidget* poWidget = child<QWidget>(roPolicy.m_pcName);
        ASSERT_NE(poWidget, nullptr);
        EXPECT_EQ(poWidget->sizePolicy().horizontalPolicy(), roPolicy.m_eHorizontal) << roPolicy.m_pcName;
        EXPECT_EQ(poWidget->sizePolicy().verticalPolicy(), roPolicy.m_eVertical) << roPolicy.m_pcName;
    }
}

TEST_F(MainWindowFormTest, GroupBoxesAndFonts)
{
    const QList<QPair<const char*, const char*>> oGroups = {
        {"groupBoxFile", "File"},
        {"groupBoxInfo", "QUILMORAN File Information"},
        {"groupBoxExtendedFileView", "QUILMORAN File Information - Extended View"},
        {"groupBoxConnection", "Connection"},
        {"groupBoxExtendedConnectionSettings", "Connection - Extended Settings"},
        {"groupBoxStatus", "Status"},
    };
    for (const auto& roGroup : oGroups) {
        QGroupBox* poGroup = child<QGroupBox>(roGroup.first);
        ASSERT_NE(poGroup, nullptr);
        EXPECT_EQ(poGroup->title(), roGroup.second);
        // 75 is the value of QFont::Bold on the weight scale used here, and 50 that of
        // QFont::Normal.
        EXPECT_EQ(poGroup->font().weight(), 75) << roGroup.first;
        // Tests just the one bit, as the alignment may carry a vertical flag as well.
        EXPECT_TRUE(poGroup->alignment() & Qt::AlignLeft) << roGroup.first;
        // Widgets inherit font settings from their parent. Each widget within a bold group must
        // therefore set its weight back to 50, or it would turn bold along with the title.
        for (QWidget* poInside : poGroup->findChildren<QWidget*>())
            EXPECT_EQ(poInside->font().weight(), 50) << qPrintable(poInside->objectName());
    }
    EXPECT_EQ(m_oForm.groupBoxInfo->font().pointSize(), 9);
    // The size works the other way round: the 9 points of this group are meant to hold for
    // everything inside it.
    for (QWidget* poInside : m_oForm.groupBoxInfo->findChildren<QWidget*>())
        EXPECT_EQ(poInside->font().pointSize(), 9) << qPrintable(poInside->objectName());
    EXPECT_EQ(m_oForm.pushButtonFlash->font().weight(), 75);
    EXPECT_EQ(m_oForm.pushButtonFlash->text(), "Flash");
    EXPECT_TRUE(m_oForm.pushButtonFlash->icon().isNull());
    EXPECT_EQ(m_oForm.pushButtonFlash->minimumSize(), QSize(300, 30));
}

// One header field of the file view: its grid and row, the name label with its text, and the
// read-only edit. The value label is not listed, since its name follows from that of the name
// label.
struct SHeaderRow
{
    const char* m_pcGrid;
    int m_iRow;
    const char* m_pcName;
    const char* m_pcText;
    const char* m_pcEdit;
};

TEST_F(MainWindowFormTest, HeaderRowsStandInTheirGridRows)
{
    const QList<SHeaderRow> oRows = {
        {"gridLayout", 0, "labelDevice", "Device ID", "lineEditDevice"},
        {"gridLayout", 1, "labelMagic", "Type", "lineEditMagic"},
        {"gridLayout", 4, "labelHW", "Hardware Version", "lineEditHW"},
        {"gridLayout", 5, "labelSW", "Software Version", "lineEditSW"},
        {"gridLayout", 7, "labelCRC", "Checksum", "lineEditCRC"},
        {"gridLayout", 8, "labelFlash", "Flash Start Address", "lineEditFlash"},
        {"gridLayout_3", 2, "labelSize", "Size", "lineEditSize"},
        {"gridLayout_3", 4, "labelBinary", "Binary Start Address", "lineEditBinary"},
        {"gridLayout_3", 5, "labelOffsetCRC", "Offset", "lineEditOffsetCRC"},
        {"gridLayout_3", 6, "labelOffsetNextHeader", "Offset to next Header", "lineEditOffsetNextHeader"},
    };
    for (const SHeaderRow& roRow : oRows) {
        SCOPED_TRACE(roRow.m_pcName);
        // Layouts are QObjects too, so findChild() reaches them by name like widgets, however deep
        // they are nested.
        QGridLayout* poGrid = m_oWindow.findChild<QGridLayout*>(roRow.m_pcGrid);
        ASSERT_NE(poGrid, nullptr);
        QLabel* poName = child<QLabel>(roRow.m_pcName);
        // The value label is named after the name label plus "Ext", so "labelCRC" leads to
        // "labelCRCExt". The temporary byte array lives until the call has returned, which keeps
        // constData() valid.
        QLabel* poValue = child<QLabel>((QByteArray(roRow.m_pcName) + "Ext").constData());
        QLineEdit* poEdit = child<QLineEdit>(roRow.m_pcEdit);
        ASSERT_TRUE(poName && poValue && poEdit);
        // Name, value and edit stand in columns 0, 2 and 4; the odd columns between them are left
        // for spacers.
        const QList<QPair<QWidget*, int>> oCells = {{poName, 0}, {poValue, 2}, {poEdit, 4}};
        for (const auto& roCell : oCells) {
            // For a widget that is not in the grid indexOf() gives -1, and getItemPosition() then
            // leaves the variables alone. The starting values of -1 make such a row fail.
            int iRow = -1, iColumn = -1, iRowSpan = 0, iColumnSpan = 0;
            poGrid->getItemPosition(poGrid->indexOf(roCell.first), &iRow, &iColumn, &iRowSpan, &iColumnSpan);
            EXPECT_EQ(iRow, roRow.m_iRow);
            EXPECT_EQ(iColumn, roCell.second);
        }
        EXPECT_EQ(poName->text(), roRow.m_pcText);
        EXPECT_EQ(poName->alignment(), Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
        EXPECT_EQ(poValue->text(), "");
        EXPECT_EQ(poValue->minimumWidth(), 180);
        EXPECT_EQ(poValue->frameShape(), QFrame::Panel);
        EXPECT_EQ(poValue->frameShadow(), QFrame::Sunken);
        // Value label and edit start differently: the label is empty, the edit shows this
        // placeholder.
        EXPECT_EQ(poEdit->text(), "n/a");
        EXPECT_TRUE(poEdit->isReadOnly());
        EXPECT_EQ(poEdit->minimumWidth(), 178);
        // An input mask would change what text() returns, so the placeholder check relies on the
        // form setting none.
        EXPECT_TRUE(poEdit->inputMask().isEmpty());
    }
    EXPECT_TRUE(m_oForm.labelOffsetNextHeader->wordWrap());
    // The first row of each grid carries the two fixed spacers.
    EXPECT_EQ(m_oForm.gridLayout->itemAtPosition(0, 1)->spacerItem()->sizeHint(), QSize(10, 20));
    EXPECT_EQ(m_oForm.gridLayout->itemAtPosition(0, 3)->spacerItem()->sizeHint(), QSize(30, 20));
    // The rows of this grid start at 2, with the size field, so its spacer is looked up there and
    // not in row 0.
    EXPECT_EQ(m_oForm.gridLayout_3->itemAtPosition(2, 3)->spacerItem()->sizeHint(), QSize(30, 17));
}

TEST_F(MainWindowFormTest, ConnectionSettingsAndStatus)
{
    // Each spin box shares a container with its unit label, and it is the container that stands in
    // the grid. That is why the table names the widgetValue widgets and not the spin boxes.
    const QList<QPair<const char*, QPair<int, int>>> oCells = {
        {"labelSize_2", {0, 0}},       {"widgetValueResetDelay", {0, 2}},
        {"labelBinary_2", {3, 0}},     {"widgetValueTimeToWaitForPexo", {3, 2}},
        {"labelOffsetCRC_2", {4, 0}},  {"widgetValueTimeToWaitBeforePexo", {4, 2}},
        {"pushButtonExtendedConnectionDefaults", {4, 5}},
    };
    for (const auto& roCell : oCells) {
        int iRow = -1, iColumn = -1, iRowSpan = 0, iColumnSpan = 0;
        QGridLayout* poGrid = m_oForm.gridLayout_5;
        poGrid->getItemPosition(poGrid->indexOf(child<QWidget>(roCell.first)), &iRow, &iColumn, &iRowSpan,
                                &iColumnSpan);
        EXPECT_EQ(iRow, roCell.second.first) << roCell.first;
        EXPECT_EQ(iColumn, roCell.second.second) << roCell.first;
    }
    EXPECT_EQ(m_oForm.labelSize_2->text(), "Reset Delay");
    EXPECT_EQ(m_oForm.labelBinary_2->text(), "Update Request Timeout");
    EXPECT_EQ(m_oForm.labelOffsetCRC_2->text(), "Start Timeout");
    EXPECT_EQ(m_oForm.pushButtonExtendedConnectionDefaults->text(), "Set to Defaults");
    EXPECT_EQ(m_oForm.label_7->text(), "Port");
    EXPECT_TRUE(m_oForm.comboBoxPortSelection->isEditable());
    EXPECT_EQ(m_oForm.comboBoxPortSelection->count(), 0);

    // Pairs each spin box with its unit label, as the numbers in the label names give no hint of
    // which belongs to which.
    const QList<QPair<QSpinBox*, QLabel*>> oTimings = {{m_oForm.spinBoxResetDelay, m_oForm.label_6},
                                                      {m_oForm.spinBoxTimeToWaitForPexo, m_oForm.label_4},
                                                      {m_oForm.spinBoxTimeToWaitBeforePexo, m_oForm.label_3}};
    for (const auto& roTiming : oTimings) {
        QSpinBox* poSpin = roTiming.first;
        EXPECT_EQ(poSpin->minimum(), 1000);
        EXPECT_EQ(poSpin->maximum(), 300000);
        EXPECT_EQ(poSpin->singleStep(), 1);
        EXPECT_TRUE(poSpin->suffix().isEmpty());
        // One below the minimum and one above the maximum: setValue() clamps, so 999 becomes 1000
        // and 300001 becomes 300000.
        poSpin->setValue(999);
        EXPECT_EQ(poSpin->value(), 1000);
        poSpin->setValue(300001);
        EXPECT_EQ(poSpin->value(), 300000);
        EXPECT_EQ(roTiming.second->text(), "ms");
        // The container must add no margins, or the spin box would be inset from the edges of its
        // grid cell.
        EXPECT_EQ(poSpin->parentWidget()->layout()->contentsMargins(), QMargins(0, 0, 0, 0));
        // Index 1 puts the unit directly after the first item of the container's layout.
        EXPECT_EQ(poSpin->parentWidget()->layout()->indexOf(roTiming.second), 1);
    }

    const QList<QPair<const char*, const char*>> oStatus = {
        {"label", "File"}, {"label_2", "Device"}, {"label_8", "Result"}};
    for (const auto& roLabel : oStatus)
        EXPECT_EQ(child<QLabel>(roLabel.first)->text(), roLabel.second);
    // The three status fields share one look and show the placeholder until there is something to
    // report.
    for (QLabel* poResult : {m_oForm.labelHeaderResult, m_oForm.labelDeviceList, m_oForm.labelResult}) {
        EXPECT_EQ(poResult->text(), "n/a");
        EXPECT_EQ(poResult->minimumWidth(), 550);
        EXPECT_EQ(poResult->alignment(), Qt::AlignHCenter | Qt::AlignTop);
        EXPECT_EQ(poResult->frameShape(), QFrame::Panel);
    }
}

TEST_F(MainWindowFormTest, FocusFollowsTheOrderOfCreation)
{
    // The order is not the one seen on screen: lineEditSize stands in row 2 of its grid, above
    // lineEditBinary in row 4, yet comes after all the other header edits.
    const QStringList oExpected = {"lineEditFileName", "lineEditDevice", "lineEditMagic", "lineEditHW", "lineEditSW",
                                   "lineEditCRC", "lineEditFlash", "lineEditBinary", "lineEditOffsetCRC",
                                   "lineEditOffsetNextHeader", "lineEditSize", "comboBoxPortSelection",
                                   "spinBoxResetDelay", "spinBoxTimeToWaitForPexo", "spinBoxTimeToWaitBeforePexo",
                                   "pushButtonExtendedConnectionDefaults", "pushButtonFlash"};
    QStringList oChain;
    QWidget* poWidget = m_oForm.scrollArea;
    // The focus chain is a ring without an end, so the walk stops once all names are found or
    // after 200 steps if one never turns up.
    for (int i = 0; i < 200 && oChain.size() < oExpected.size(); ++i) {
        poWidget = poWidget->nextInFocusChain();
        // The chain also passes containers and inner parts of widgets, which are skipped. A name
        // counts only the first time, so coming round again adds nothing.
        if (oExpected.contains(poWidget->objectName()) && !oChain.contains(poWidget->objectName()))
            oChain << poWidget->objectName();
    }
    EXPECT_EQ(oChain, oExpected);
}

} // namespace
