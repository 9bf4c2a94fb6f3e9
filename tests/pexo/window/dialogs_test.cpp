// The language, access-level, about and supported-devices dialogs and the
// access-level indicator, each run modally and answered by the dialog driver.
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "dialogdriver/dialog_driver.h"
#include "pexo/base/access_level.h"
#include "pexo/base/pexo_global.h"
#include "pexo/window/about_dialog.h"
#include "pexo/window/access_level_indicator.h"
#include "pexo/window/change_access_level_dialog.h"
#include "pexo/window/select_language_dialog.h"
#include "pexo/window/supported_devices_dialog.h"
#include "window_test_env.h"

using NPexo::CAccessLevel;
using NTestSupport::CDialogDriver;

namespace {

// Each test here follows one pattern: build a dialog without a parent, queue the answers in a
// driver, start it, and let exec() block until the script has closed the dialog. The records, the
// stored settings and the access level are then compared with what the answers should have led to.
// The level and the settings outlive a single dialog, so the tests put them into a known state
// first. Window flags are compared as a whole value, so one extra hint on a dialog already fails
// the form tests.
const Qt::WindowFlags DIALOG_FLAGS = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;

// The tests and the dialogs work on this one shared instance. A level set here is seen by the next
// dialog that is built, and it stays until something sets another.
CAccessLevel* level()
{
    return CAccessLevel::instance();
}

// Searches the whole subtree by type and name. ASSERT needs a function returning void, so a miss
// is reported with EXPECT and the null pointer still goes back to the caller.
template <typename T> T* child(QWidget* a_poParent, const char* a_pcName)
{
    T* poChild = a_poParent->findChild<T*>(a_pcName);
    EXPECT_NE(poChild, nullptr) << a_pcName;
    return poChild;
}

// ---- Language dialog -------------------------------------------------------

class SelectLanguageDialogTest : public ::testing::Test
{
protected:
    // CancelAndEscapeStoreNothing expects the key to be absent, so a number stored by an earlier
    // test must not survive into it.
    void SetUp() override { QSettings().remove("Language"); }
};

TEST_F(SelectLanguageDialogTest, Form)
{
    NPexo::CSelectLanguageDialog oDialog(nullptr);
    EXPECT_EQ(oDialog.windowFlags(), DIALOG_FLAGS);
    EXPECT_EQ(oDialog.objectName(), "CSelectLanguageDialog");
    EXPECT_EQ(oDialog.windowTitle(), "Select Language");
    EXPECT_EQ(oDialog.size(), QSize(281, 125));
    const QList<QPair<const char*, const char*>> oButtons = {{"pushButtonGerman", "German"},
                                                            {"pushButtonEnglish", "English"}};
    for (const auto& roButton : oButtons) {
        QPushButton* poButton = child<QPushButton>(&oDialog, roButton.first);
        // Ends the test here, because the lines below dereference the pointer.
        ASSERT_NE(poButton, nullptr);
        EXPECT_EQ(poButton->text(), roButton.second);
        EXPECT_EQ(poButton->iconSize(), QSize(48, 48));
        // value(0) gives an invalid QSize when the icon has no sizes, so an icon without its
        // picture fails the comparison instead of reading past the end of an empty list.
        EXPECT_EQ(poButton->icon().availableSizes().value(0), QSize(48, 48)) << roButton.first;
    }
    EXPECT_EQ(child<QDialogButtonBox>(&oDialog, "buttonBox")->standardButtons(), QDialogButtonBox::Cancel);
}

// Checks the order of two effects: the number must already be in the settings while the
// information box is open, not just after the dialog has returned.
TEST_F(SelectLanguageDialogTest, AFlagStoresItsNumberBeforeTheBox)
{
    // English comes twice, so the third pass chooses the language that is already stored. The box
    // must still come up and the dialog must still end as accepted.
    const QList<QPair<const char*, int>> oCases = {{"German", 42}, {"English", 31}, {"English", 31}};
    for (const auto& roCase : oCases) {
        SCOPED_TRACE(roCase.first);
        NPexo::CSelectLanguageDialog oDialog(nullptr);
        CDialogDriver oDriver;
        QVariant oStoredAtBox;
        // The cast leaves out the language dialog itself, which is no message box. Without a box
        // oStoredAtBox stays an invalid QVariant and the comparison below fails.
        oDriver.setObserver([&oStoredAtBox](QWidget* a_poWidget) {
            if (qobject_cast<QMessageBox*>(a_poWidget) != nullptr)
                oStoredAtBox = QSettings().value("Language");
        });
        // Two steps for two modal windows: the flag button answers the language dialog, OK answers
        // the box opened from it. Their records therefore stand at index 0 and 1.
        oDriver.thenClickText(roCase.first).thenClick(QMessageBox::Ok).start();
        EXPECT_EQ(oDialog.exec(), QDialog::Accepted);
        ASSERT_EQ(oDriver.records().size(), 2);
        const NTestSupport::CDialogRecord& roBox = oDriver.records()[1];
        EXPECT_EQ(roBox.m_oTitle, "Information");
        EXPECT_EQ(roBox.m_oText, "The selected language will be used when the program is started the next time.");
        EXPECT_EQ(roBox.m_iIcon, int(QMessageBox::Information));
        EXPECT_EQ(roBox.m_oButtons, QStringList{"OK"});
        EXPECT_EQ(oStoredAtBox, QVariant(roCase.second));
        // Reads the setting once more after exec() has returned, to show that closing the box did
        // not change it.
        EXPECT_EQ(QSettings().value("Language").toInt(), roCase.second);
    }
}

TEST_F(SelectLanguageDialogTest, CancelAndEscapeStoreNothing)
{
    for (bool bEscape : {false, true}) {
        NPexo::CSelectLanguageDialog oDialog(nullptr);
        CDialogDriver oDriver;
        if (bEscape)
            oDriver.thenEscape();
        else
            oDriver.thenClick(QDialogButtonBox::Cancel);
        oDriver.start();
        EXPECT_EQ(oDialog.exec(), QDialog::Rejected);
        // One record means that the language dialog was the only window, with no information box
        // after it.
        EXPECT_EQ(oDriver.records().size(), 1);
        EXPECT_FALSE(QSettings().contains("Language"));
    }
}

// ---- Access level dialog ---------------------------------------------------

class ChangeAccessLevelDialogTest : public ::testing::Test
{
protected:
    void SetUp() override { level()->setAccessLevel(CAccessLevel::E_ACCESSLEVEL_CUSTOMER); }
    // Runs after a failed ASSERT as well, so a test that stops at SERVICE does not hand that level
    // to the tests after it.
    void TearDown() override { level()->setAccessLevel(CAccessLevel::E_ACCESSLEVEL_CUSTOMER); }

    // Runs the dialog with the driver's script; returns the exec result.
    int run(CDialogDriver& a_roDriver, NPexo::CChangeAccessLevelDialog& a_roDialog)
    {
        // The driver has to be started first, since exec() does not return until the dialog has
        // been closed.
        a_roDriver.start();
        return a_roDialog.exec();
    }
};

// With CUSTOMER as the current level there is nothing else to choose, and the password field is
// hidden. OK therefore confirms CUSTOMER with an empty password, which is refused.
TEST_F(ChangeAccessLevelDialogTest, AtCustomerItShowsOneChoiceAndOkEndsInIncorrectPassword)
{
    NPexo::CChangeAccessLevelDialog oDialog(nullptr);
    EXPECT_EQ(oDialog.windowFlags(), DIALOG_FLAGS);
    EXPECT_EQ(oDialog.windowTitle(), "Change Access Level");
    QRadioButton* poCustomer = child<QRadioButton>(&oDialog, "radioButtonCustomer");
    // isHidden() tells whether the button itself was hidden. isVisible() would be false for every
    // button here, because the dialog has not been shown yet.
    for (QRadioButton* poButton : oDialog.findChildren<QRadioButton*>())
        EXPECT_EQ(poButton->isHidden(), poButton != poCustomer) << qPrintable(poButton->objectName());
    EXPECT_TRUE(poCustomer->isChecked());
    EXPECT_FALSE(poCustomer->isEnabled());
    EXPECT_TRUE(child<QWidget>(&oDialog, "groupBox_2")->isHidden());
    // The password field is enabled (CUSTOMER has a password) but not shown.
    EXPECT_TRUE(child<QLineEdit>(&oDialog, "lineEditPassword")->isEnabled());
    EXPECT_EQ(child<QLineEdit>(&oDialog, "lineEditPassword")->echoMode(), QLineEdit::Password);

    // Created after SetUp has set the level, so it counts just the signals sent while the dialog
    // runs.
    QSignalSpy oChanged(level(), SIGNAL(accessLevelChanged(NPexo::CAccessLevel::EAccessLevel)));
    CDialogDriver oDriver;
    bool bDialogClosedAtBox = false;
    // The state has to be sampled while the box is open. Once exec() returns the outcome is
    // Rejected, and the accepted state in between can no longer be seen.
    oDriver.setObserver([&](QWidget* a_poWidget) {
        if (qobject_cast<QMessageBox*>(a_poWidget) != nullptr)
            bDialogClosedAtBox = !oDialog.isVisible() && oDialog.result() == QDialog::Accepted;
    });
    oDriver.thenClick(QDialogButtonBox::Ok).thenClick(QMessageBox::Ok);
    EXPECT_EQ(run(oDriver, oDialog), QDialog::Rejected);
    ASSERT_EQ(oDriver.records().size(), 2);
    const NTestSupport::CDialogRecord& roBox = oDriver.records()[1];
    EXPECT_EQ(roBox.m_oTitle, "Incorrect Password");
    EXPECT_EQ(roBox.m_oText, "You didn't enter the correct password for the chosen access level. Thus the access "
                             "level remains unchanged.");
    EXPECT_EQ(roBox.m_iIcon, int(QMessageBox::Critical));
    EXPECT_EQ(roBox.m_oButtons, QStringList{"OK"});
    // The form's accept() ran first: the dialog was closed as accepted when
    // the box came up.
    EXPECT_TRUE(bDialogClosedAtBox);
    EXPECT_EQ(level()->accessLevel(), CAccessLevel::E_ACCESSLEVEL_CUSTOMER);
    EXPECT_EQ(oChanged.count(), 0);
}

// Starts at SERVICE, chooses CUSTOMER and types one text per row. A refused text leaves SERVICE in
// force and brings up the error box; the right one changes the level without a box.
TEST_F(ChangeAccessLevelDialogTest, ChoosingCustomerAtServiceAsksForItsPassword)
{
    struct SCase
    {
        const char* m_pcTyped;
        CAccessLevel::EAccessLevel m_eResult;
        int m_iExec;
    };
    // Empty text, a word in capitals and a word with a trailing blank are refused. Only the last
    // row, the password from the test environment, is accepted.
    const QList<SCase> oCases = {
        {"", CAccessLevel::E_ACCESSLEVEL_SERVICE, QDialog::Rejected},
        {"TESTWORDS", CAccessLevel::E_ACCESSLEVEL_SERVICE, QDialog::Rejected},
        {"testwords ", CAccessLevel::E_ACCESSLEVEL_SERVICE, QDialog::Rejected},
        {NPexoTest::CUSTOMER_TEST_PASSWORD, CAccessLevel::E_ACCESSLEVEL_CUSTOMER, QDialog::Accepted},
    };
    for (const SCase& roCase : oCases) {
        SCOPED_TRACE(roCase.m_pcTyped);
        // Must come before the dialog is built, because the dialog takes its first selection from
        // the level in force, as the check of selectedAccessLevel() below shows.
        level()->setAccessLevel(CAccessLevel::E_ACCESSLEVEL_SERVICE);
        NPexo::CChangeAccessLevelDialog oDialog(nullptr);
        QRadioButton* poCustomer = child<QRadioButton>(&oDialog, "radioButtonCustomer");
        EXPECT_FALSE(poCustomer->isChecked());
        EXPECT_TRUE(poCustomer->isEnabled());
        // The button of the current level is disabled and the one for CUSTOMER enabled, the
        // reverse of what the dialog shows at CUSTOMER.
        EXPECT_FALSE(child<QRadioButton>(&oDialog, "radioButtonService")->isEnabled());
        EXPECT_EQ(oDialog.selectedAccessLevel(), CAccessLevel::E_ACCESSLEVEL_SERVICE);

        CDialogDriver oDriver;
        const QString oTyped = QString::fromLatin1(roCase.m_pcTyped);
        // One step with two actions on the same dialog: choose and type first, then press OK. The
        // text is captured by value, since the action runs later, inside exec().
        oDriver.then({[oTyped](QWidget* a_poWidget) {
            a_poWidget->findChild<QRadioButton*>("radioButtonCustomer")->click();
            a_poWidget->findChild<QLineEdit*>("lineEditPassword")->setText(oTyped);
        }, CDialogDriver::click(QDialogButtonBox::Ok)});
        // Only a refused password opens a second window, so only then does the script need a
        // second answer. The expected number of records, 2 or 1, follows the same condition.
        if (roCase.m_iExec == QDialog::Rejected)
            oDriver.thenClick(QMessageBox::Ok);
        EXPECT_EQ(run(oDriver, oDialog), roCase.m_iExec);
        // The dialog keeps the user's choice even when the password was wrong. Only the shared
        // level tells whether the choice took effect.
        EXPECT_EQ(oDialog.selectedAccessLevel(), CAccessLevel::E_ACCESSLEVEL_CUSTOMER);
        EXPECT_EQ(oDriver.records().size(), roCase.m_iExec == QDialog::Rejected ? 2 : 1);
        EXPECT_EQ(level()->accessLevel(), roCase.m_eResult);
    }
}

TEST_F(ChangeAccessLevelDialogTest, LevelsWithoutPasswordChangeWithoutAsking)
{
    // READ ONLY: OK sets 1 again, no signal. Factory and Development (were
    // they visible) select READ ONLY.
    level()->setAccessLevel(CAccessLevel::E_ACCESSLEVEL_READ_ONLY);
    {
        NPexo::CChangeAccessLevelDialog oDialog(nullptr);
        // READ ONLY has no password, so there is nothing to type; at CUSTOMER the same field is
        // enabled.
        EXPECT_FALSE(child<QLineEdit>(&oDialog, "lineEditPassword")->isEnabled());
        QSignalSpy oChanged(level(), SIGNAL(accessLevelChanged(NPexo::CAccessLevel::EAccessLevel)));
        CDialogDriver oDriver;
        oDriver.thenClick(QDialogButtonBox::Ok);
        EXPECT_EQ(run(oDriver, oDialog), QDialog::Accepted);
        EXPECT_EQ(oDriver.records().size(), 1);
        EXPECT_EQ(oChanged.count(), 0);
    }
    for (const char* pcButton : {"radioButtonFactory", "radioButtonDevelopment"}) {
        SCOPED_TRACE(pcButton);
        level()->setAccessLevel(CAccessLevel::E_ACCESSLEVEL_SERVICE);
        NPexo::CChangeAccessLevelDialog oDialog(nullptr);
        // Set up after the level was put to SERVICE, so that step is not counted and the single
        // signal expected below is the change made by OK.
        QSignalSpy oChanged(level(), SIGNAL(accessLevelChanged(NPexo::CAccessLevel::EAccessLevel)));
        CDialogDriver oDriver;
        const QString oButton = QString::fromLatin1(pcButton);
        // setChecked() toggles the button directly and so reaches the dialog's slot without the
        // user being able to see or click the button.
        oDriver.then({[oButton](QWidget* a_poWidget) {
                          a_poWidget->findChild<QRadioButton*>(oButton)->setChecked(true);
                      },
                      CDialogDriver::click(QDialogButtonBox::Ok)});
        EXPECT_EQ(run(oDriver, oDialog), QDialog::Accepted);
        EXPECT_EQ(level()->accessLevel(), CAccessLevel::E_ACCESSLEVEL_READ_ONLY);
        EXPECT_EQ(oChanged.count(), 1);
    }
}

TEST_F(ChangeAccessLevelDialogTest, TheInitialCheckCallsNoSlot)
{
    // At DEVELOPMENT its button is checked while the dialog is built. Had
    // that reached onRadioButtonToggled, the selection rule would have made
    // the chosen level READ ONLY, and OK would set it.
    level()->setAccessLevel(CAccessLevel::E_ACCESSLEVEL_DEVELOPMENT);
    // The level was set first because the constructor picks the checked button from it. OK is then
    // pressed without touching a button, so whatever level results comes from the construction
    // alone.
    NPexo::CChangeAccessLevelDialog oDialog(nullptr);
    EXPECT_TRUE(child<QRadioButton>(&oDialog, "radioButtonDevelopment")->isChecked());
    CDialogDriver oDriver;
    oDriver.thenClick(QDialogButtonBox::Ok);
    // Nothing was typed and no box was answered, so DEVELOPMENT is confirmed without a password.
    EXPECT_EQ(run(oDriver, oDialog), QDialog::Accepted);
    EXPECT_EQ(level()->accessLevel(), CAccessLevel::E_ACCESSLEVEL_DEVELOPMENT);
}

TEST_F(ChangeAccessLevelDialogTest, CancelAndEscapeKeepTheLevel)
{
    for (bool bEscape : {false, true}) {
        level()->setAccessLevel(CAccessLevel::E_ACCESSLEVEL_SERVICE);
        NPexo::CChangeAccessLevelDialog oDialog(nullptr);
        CDialogDriver oDriver;
        // CUSTOMER is chosen before the dialog is left, so there is a pending choice that Cancel
        // or Escape has to drop. Without the click the level would stay the same in any case.
        oDriver.then({[](QWidget* a_poWidget) { a_poWidget->findChild<QRadioButton*>("radioButtonCustomer")->click(); },
                      bEscape ? CDialogDriver::escape() : CDialogDriver::click(QDialogButtonBox::Cancel)});
        EXPECT_EQ(run(oDriver, oDialog), QDialog::Rejected);
        // A second record would mean that the password had been checked although the dialog was
        // cancelled.
        EXPECT_EQ(oDriver.records().size(), 1);
        EXPECT_EQ(level()->accessLevel(), CAccessLevel::E_ACCESSLEVEL_SERVICE);
    }
}

// Has no fixture to reset the level, so it sets CUSTOMER before the indicator is built and again
// at the end.
TEST(AccessLevelIndicatorTest, FollowsTheLevel)
{
    level()->setAccessLevel(CAccessLevel::E_ACCESSLEVEL_CUSTOMER);
    QStatusBar oStatusBar;
    // Declared outside the inner block because the label is compared again after the indicator is
    // gone.
    QLabel* poLabel = nullptr;
    {
        NPexo::CAccessLevelIndicator oIndicator(&oStatusBar, nullptr);
        poLabel = oStatusBar.findChild<QLabel*>();
        ASSERT_NE(poLabel, nullptr);
        EXPECT_EQ(poLabel->margin(), 2);
        EXPECT_EQ(poLabel->text(), "CUSTOMER");
        level()->setAccessLevel(CAccessLevel::E_ACCESSLEVEL_SERVICE);
        EXPECT_EQ(poLabel->text(), "SERVICE");
        level()->setAccessLevel(CAccessLevel::E_ACCESSLEVEL_FACTORY);
        // FACTORY has no text of its own in the indicator and falls back to this word.
        EXPECT_EQ(poLabel->text(), "UNKNOWN");
    }
    // The label stays in the status bar and no longer follows.
    level()->setAccessLevel(CAccessLevel::E_ACCESSLEVEL_CUSTOMER);
    // Finding the same pointer among the children shows that the status bar still holds the label
    // after the indicator has been destroyed.
    EXPECT_EQ(oStatusBar.findChild<QLabel*>(), poLabel);
    // The text dates from FACTORY. Had the label still followed the level, the change just made
    // would have turned it into CUSTOMER.
    EXPECT_EQ(poLabel->text(), "UNKNOWN");
}

// ---- About dialog ----------------------------------------------------------

TEST(AboutDialogTest, ShowsTheBuildAndTheMaker)
{
    NPexo::CAboutDialog oDialog(nullptr);
    EXPECT_EQ(oDialog.windowFlags(), DIALOG_FLAGS);
    EXPECT_EQ(oDialog.windowTitle(), "About Quilmoran Flash Tool");
    EXPECT_EQ(oDialog.size(), QSize(521, 410));
    const QString oVersion = NPexo::CGlobal::instance()->version();
    // With an empty version the label check below would pass on the bare prefix, so this has to
    // hold first.
    ASSERT_FALSE(oVersion.isEmpty());
    EXPECT_EQ(child<QLabel>(&oDialog, "labelVersion")->text(), "Version: " + oVersion);
    EXPECT_EQ(child<QLabel>(&oDialog, "labelRevision")->text(), "Revision: " + NPexo::CGlobal::instance()->revision());
    // split() keeps empty parts, so blank lines count: six lines in all, with the second and the
    // fifth empty.
    const QStringList oContact = child<QLabel>(&oDialog, "labelContact")->text().split('\n');
    ASSERT_EQ(oContact.size(), 6);
    EXPECT_TRUE(oContact[1].isEmpty());
    EXPECT_TRUE(oContact[4].isEmpty());
    QLabel* poWebsite = child<QLabel>(&oDialog, "labelWebsite");
    // With this property Qt opens the link itself, and no slot is needed for a click on it.
    EXPECT_TRUE(poWebsite->openExternalLinks());
    EXPECT_EQ(poWebsite->text(), "<a href=\"https://www.quilmoran.example\">www.quilmoran.example</a>");
    // No angle bracket means no markup: the mail label is plain text, unlike the website label
    // with its anchor.
    EXPECT_FALSE(child<QLabel>(&oDialog, "labelEMail")->text().contains('<'));
    QLabel* poLogo = child<QLabel>(&oDialog, "label");
    // Asks for the pixmap by value, so a label without a picture gives a null pixmap whose size
    // fails the check.
    EXPECT_EQ(poLogo->pixmap(Qt::ReturnByValue).size(), QSize(328, 83));
    QLabel* poName = child<QLabel>(&oDialog, "label_2");
    EXPECT_EQ(poName->text(), "Quilmoran Flash Tool");
    EXPECT_EQ(poName->font().pointSize(), 16);
    EXPECT_EQ(poName->font().weight(), 75);
    // The form's family stays as written; Qt substitutes one on this system.
    EXPECT_EQ(poName->font().family(), "MS Shell Dlg 2");
    EXPECT_EQ(child<QLabel>(&oDialog, "labelRevision")->font().pointSize(), 10);
    QFrame* poFrame = child<QFrame>(&oDialog, "frame");
    // A palette keeps its colours per state. The Inactive group applies when the window has lost
    // the focus, and the frame must be white then too.
    EXPECT_EQ(poFrame->palette().color(QPalette::Inactive, QPalette::Window), QColor(255, 255, 255));
    // A child widget paints its Window colour only if this is set; without it the white from the
    // palette would not show.
    EXPECT_TRUE(poFrame->autoFillBackground());
    EXPECT_EQ(poFrame->sizePolicy().verticalStretch(), 1);
}

TEST(AboutDialogTest, CloseAndEscapeEndIt)
{
    for (bool bEscape : {false, true}) {
        NPexo::CAboutDialog oDialog(nullptr);
        CDialogDriver oDriver;
        if (bEscape)
            oDriver.thenEscape();
        else
            oDriver.thenClick(QDialogButtonBox::Close);
        oDriver.start();
        // Close carries the reject role in a button box, so it ends the dialog with the same
        // result as Escape.
        EXPECT_EQ(oDialog.exec(), QDialog::Rejected);
        ASSERT_EQ(oDriver.records().size(), 1);
        EXPECT_EQ(oDriver.records()[0].m_oButtons, QStringList{"Close"});
    }
}

// ---- Supported devices dialog ----------------------------------------------

TEST(SupportedDevicesDialogTest, TheFixedTree)
{
    NPexo::CSupportedDevicesDialog oDialog(nullptr);
    EXPECT_EQ(oDialog.windowFlags(), DIALOG_FLAGS);
    EXPECT_EQ(oDialog.windowTitle(), "Supported Devices");
    EXPECT_EQ(oDialog.size(), QSize(521, 274));
    // The arg() call with two strings fills both places in one pass, so a percent sign within the
    // version would not be taken for a placeholder.
    EXPECT_EQ(child<QLabel>(&oDialog, "label")->text(),
              QString("Quilmoran Flash Tool Version %1 Revision %2")
                  .arg(NPexo::CGlobal::instance()->version(), NPexo::CGlobal::instance()->revision()));
    QTreeWidget* poTree = child<QTreeWidget>(&oDialog, "treeWidgetSupportedDevices");
    ASSERT_NE(poTree, nullptr);
    EXPECT_EQ(poTree->columnCount(), 1);
    EXPECT_EQ(poTree->headerItem()->text(0), "Supported Devices");
    EXPECT_FALSE(poTree->isHeaderHidden());

    // Depth, text; in tree order.
    const QList<QPair<int, QString>> oExpected = {
        {0, "Ignition Controller"},
        {1, "IGX100"}, {2, "IGX1 1x1.06"}, {2, "IGX1 1x1.08"},
        {1, "IGX3"}, {2, "IGX3 3x1.06"}, {2, "IGX3 3x1.12"},
        {1, "IGX3+"}, {2, "IGX3+ 3x1.06"}, {2, "IGX3+ 3x1.12"},
        {1, "IGX4"}, {2, "IGX4 4x1.08"}, {2, "IGX4 4x2.12"}, {2, "IGX4 4x2.16"}, {2, "IGX4 4x2.16 ZS"},
        {1, "IGX4+"}, {2, "IGX4+ 4x2.16"}, {2, "IGX4+ 4x2.16 ZS"},
        {1, "IGX5"}, {2, "IGX5 5x1.08 SE"}, {2, "IGX5 5x2.20"}, {2, "IGX5 5x2.16"}, {2, "IGX5 5x2.16 ZS"},
        {1, "IGX5+"}, {2, "IGX5+ 5x2.24"},
        {1, "IGX6"}, {2, "IGX6 6x2.24"}, {2, "IGX6 6x2.24 MS"},
        {0, "Stepper Motor Driver"}, {1, "Trelin"}, {1, "Trelin3"},
        {0, "Speed Governor"}, {1, "Rotavo300"},
        {0, "Emission Controller"}, {1, "Noxel"},
        {0, "SKARN Throttle Body"}, {1, "SKARN-DC ESP"}, {1, "SKARN-DC COP"},
    };
    QList<QPair<int, QString>> oSeen;
    // The iterator visits a parent before its children and siblings from top to bottom, which is
    // the order in which the expected list is written.
    for (QTreeWidgetItemIterator itItem(poTree); *itItem != nullptr; ++itItem) {
        QTreeWidgetItem* poItem = *itItem;
        int iDepth = 0;
        // Depth is the number of ancestors: "Stepper Motor Driver" has none and gets 0, "IGX3"
        // gets 1 and "IGX3 3x1.06" gets 2.
        for (QTreeWidgetItem* poUp = poItem->parent(); poUp != nullptr; poUp = poUp->parent())
            ++iDepth;
        oSeen.append({iDepth, poItem->text(0)});
        // Exact equality: the entries are enabled but cannot be selected, edited, checked or
        // dragged.
        EXPECT_EQ(poItem->flags(), Qt::ItemIsEnabled) << qPrintable(poItem->text(0));
        EXPECT_FALSE(poItem->isSelected());
        // Only the groups at depth 0 start open, so the families show while their variants stay
        // folded.
        EXPECT_EQ(poItem->isExpanded(), iDepth == 0) << qPrintable(poItem->text(0));
        EXPECT_EQ(poItem->type(), int(QTreeWidgetItem::Type));
    }
    // The groups with all their descendants make 28 + 3 + 2 + 2 + 3 = 38 entries.
    EXPECT_EQ(oSeen.size(), 38);
    // Stops at the shorter list, so a wrong number of entries is reported above and does not lead
    // to an index out of range here.
    for (int i = 0; i < qMin(oSeen.size(), oExpected.size()); ++i) {
        EXPECT_EQ(oSeen[i].first, oExpected[i].first) << i;
        EXPECT_EQ(oSeen[i].second, oExpected[i].second) << i;
    }
    EXPECT_EQ(poTree->topLevelItemCount(), 5);
}

TEST(SupportedDevicesDialogTest, CloseAndEscapeEndIt)
{
    for (bool bEscape : {false, true}) {
        NPexo::CSupportedDevicesDialog oDialog(nullptr);
        CDialogDriver oDriver;
        if (bEscape)
            oDriver.thenEscape();
        else
            oDriver.thenClick(QDialogButtonBox::Close);
        // As in the other dialogs, the script must be running before exec() blocks. Both ways out
        // end in Rejected.
        oDriver.start();
        EXPECT_EQ(oDialog.exec(), QDialog::Rejected);
    }
}

} // namespace
