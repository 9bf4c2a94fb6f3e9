// The main window with the real connection thread, the real help service (a
// fake viewer first in PATH) and the real settings store. CTest runs each
// test in a process of its own (one window per process: the thread, help and
// settings objects live as long as the process), and every test ends through
// the quit sequence, since a thread still running at exit aborts the process.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRegExpValidator>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <QTimerEvent>
#include <QWindow>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include "accessctrl/access_ctrl_login.h"
#include "common/qstring_print.h"
#include "dialogdriver/dialog_driver.h"
#include "help/help.h"
#include "pexo/base/access_level.h"
#include "pexo/base/pexo_global.h"
#include "pexo/window/flash_input_lock.h"
#include "pexo/window/pexo_main_window.h"
#include "window_test_env.h"

using NPexo::CAccessLevel;
using NPexo::CGlobal;
using NPexo::CPexoMainWindow;
using NTestSupport::CDialogDriver;

// Reaches the two inputs of the widget states, which the device-list slots
// set in the running program.
class CPexoMainWindowTestAccess
{
public:
    // The widget states are computed by updateWidgetStates(), which reads the flag. Setting the
    // flag alone changes nothing on screen, so the call follows at once and the caller can check
    // the widgets on return.
    static void setDeviceListReady(CPexoMainWindow* a_poWindow, bool a_bReady)
    {
        a_poWindow->m_bDeviceListReady = a_bReady;
        a_poWindow->updateWidgetStates();
    }
    // Opens the access level dialog without going through the action, so that the dialog test can
    // compare both ways in.
    static void changeAccessLevel(CPexoMainWindow* a_poWindow) { a_poWindow->changeAccessLevel(); }
};

namespace {

// Returns the process-wide object, so a test sees the same thread the window started. It is a free
// function: inside a QObject subclass such as CPopupWatch the plain name would mean
// QObject::thread() instead.
NDeviceConnection::CDeviceConnectionThread* thread()
{
    return &NDeviceConnection::CDeviceConnectionThread::instance();
}

// Each test follows one order: store() the settings, build() the window, act and check, then let
// TearDown() quit and delete. A value stored after build() does not reach the widgets, since the
// settings are loaded there.
class MainWindowTest : public ::testing::Test
{
protected:
    // Stored settings the window starts from.
    void store(const QString& a_oKey, const QVariant& a_oValue) { QSettings().setValue(a_oKey, a_oValue); }

    // Loads the settings into CGlobal before the constructor runs, because the window fills its
    // widgets from CGlobal. With the two steps swapped, the stored values would not show up in the
    // widgets.
    CPexoMainWindow* build()
    {
        CGlobal::instance()->loadSettings();
        m_poWindow = new CPexoMainWindow(nullptr);
        return m_poWindow;
    }

    // Quits before deleting, so that the thread has ended when the window goes. Tests that have
    // already quit get a second quit here, so the sequence must stand being run twice. A test that
    // deletes the window itself has to set m_poWindow to null.
    void TearDown() override
    {
        if (m_poWindow != nullptr) {
            quit();
            delete m_poWindow;
        }
    }

    // Calls the slot by name, so it need not be public. The direct connection runs it inside this
    // call, and tests read the results on the next line. A renamed slot would not break the build:
    // invokeMethod would warn, return false and run nothing.
    void quit() { QMetaObject::invokeMethod(m_poWindow, "onActionQuit", Qt::DirectConnection); }

    // Searches the whole tree below the window by object name. A function that returns a value
    // cannot use ASSERT, so a missing child is recorded as a failure and null is still returned;
    // callers that go on to use the pointer would crash after that message.
    template <typename T> T* child(const char* a_pcName)
    {
        T* poChild = m_poWindow->findChild<T*>(a_pcName);
        EXPECT_NE(poChild, nullptr) << a_pcName;
        return poChild;
    }

    QAction* action(const QString& a_oText) { return NPexoTest::findAction(m_poWindow, a_oText); }

    // Finds the label by how its text begins, not by an object name. Returns null when no label in
    // the status bar matches, so callers check for that first.
    QLabel* versionLabel()
    {
        for (QLabel* poLabel : m_poWindow->statusBar()->findChildren<QLabel*>()) {
            if (poLabel->text().startsWith("Version: "))
                return poLabel;
        }
        return nullptr;
    }

    CPexoMainWindow* m_poWindow = nullptr;
};

TEST_F(MainWindowTest, ConstructionStartsTheThreadAndRestoresTheSettings)
{
    // One value below its range, one above and one inside: 500 comes back as 1000, 400000 as
    // 300000, and 2000 stays as it is.
    store("ResetDelay", 500);
    store("TimeToWaitForPexo", 400000);
    store("TimeToWaitBeforePexo", 2000);
    store("PortSelection", "");
    build();

    EXPECT_EQ(m_poWindow->windowTitle(), "Quilmoran Flash Tool ");
    EXPECT_FALSE(m_poWindow->windowIcon().isNull());
    EXPECT_EQ(m_poWindow->layout()->sizeConstraint(), QLayout::SetMinAndMaxSize);
    EXPECT_EQ(m_poWindow->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
    EXPECT_EQ(m_poWindow->sizePolicy().verticalPolicy(), QSizePolicy::Minimum);
    EXPECT_TRUE(thread()->isRunning());
    // QMetaType::type() gives UnknownType for a name that was not registered. Registration by name
    // is what lets a value of the type travel through a queued signal between threads.
    EXPECT_EQ(QMetaType::type("NFirmware::CHeader") != QMetaType::UnknownType, true);

    QComboBox* poPorts = child<QComboBox>("comboBoxPortSelection");
    // An ASSERT, since the next line reads item 0 and must not run on an empty list.
    ASSERT_EQ(poPorts->count(), 1);
    EXPECT_EQ(poPorts->itemText(0), thread()->autoDetectText());

    // The range came before the values: stored values outside it are clamped.
    EXPECT_EQ(child<QSpinBox>("spinBoxResetDelay")->value(), 1000);
    EXPECT_EQ(child<QSpinBox>("spinBoxTimeToWaitForPexo")->value(), 300000);
    EXPECT_EQ(child<QSpinBox>("spinBoxTimeToWaitBeforePexo")->value(), 2000);
    EXPECT_FALSE(child<QLabel>("labelDeviceList")->wordWrap());
    EXPECT_TRUE(child<QLabel>("labelResult")->wordWrap());

    // The file-name edit carries the open action at its start.
    QLineEdit* poFileName = child<QLineEdit>("lineEditFileName");
    EXPECT_TRUE(poFileName->actions().contains(action("&Open...")));

    // The spy has to exist before quit(), because it counts just the signals sent after its
    // creation.
    QSignalSpy oTimeouts(m_poWindow, SIGNAL(timeoutTimerEvent()));
    quit();
    // Checked without any waiting: when the quit slot returns, the thread has already ended.
    EXPECT_TRUE(thread()->isFinished());
    // One timeout ends any wait of the worker for the timer.
    EXPECT_EQ(oTimeouts.count(), 1);
    // After the quit the global settings hold what the spin boxes show, not what was stored: the
    // 500 from the start has become 1000.
    EXPECT_EQ(CGlobal::instance()->resetDelay(), 1000);
    EXPECT_EQ(CGlobal::instance()->timeToWaitForPexo(), 300000);
    EXPECT_EQ(CGlobal::instance()->timeToWaitBeforePexo(), 2000);
}

// The combo box offers the stored name as it stands, before a port list has come from the thread.
// The port does not have to exist on the machine that runs the test.
TEST_F(MainWindowTest, TheStoredPortNameIsTheOneItem)
{
    store("PortSelection", "/dev/ttyUSB3");
    build();
    QComboBox* poPorts = child<QComboBox>("comboBoxPortSelection");
    ASSERT_EQ(poPorts->count(), 1);
    EXPECT_EQ(poPorts->itemText(0), "/dev/ttyUSB3");
}

TEST_F(MainWindowTest, HeaderEditsGetMasksAndTheirOwnValidators)
{
    build();
    // No stored file: the check empties the edits, and the masks leave their
    // literal characters.
    const QList<QPair<const char*, const char*>> oTexts = {
        {"lineEditMagic", "0x"}, {"lineEditDevice", ".."}, {"lineEditHW", "..."}, {"lineEditSW", "..."},
        {"lineEditCRC", "0x"},   {"lineEditSize", ""},     {"lineEditFlash", "0x"}, {"lineEditBinary", "0x"},
        {"lineEditOffsetCRC", "0x"}, {"lineEditOffsetNextHeader", "0x"}};
    // Collects the validators met so far. Finding one of them again on a later edit would mean
    // that two edits share it.
    QList<const QValidator*> oValidators;
    for (const auto& roText : oTexts) {
        QLineEdit* poEdit = child<QLineEdit>(roText.first);
        ASSERT_NE(poEdit, nullptr);
        EXPECT_EQ(poEdit->text(), QString(roText.second)) << roText.first;
        // The expected text doubles as the mark of a hexadecimal edit. It is wrapped in a
        // QByteArray because comparing two plain char pointers would compare addresses, not
        // characters.
        const bool bHex = QByteArray(roText.second) == "0x";
        // The cast gives null both for an edit with no validator and for one with a validator of
        // another type, so the dotted and decimal edits are expected to yield null here.
        auto* poValidator = qobject_cast<const QRegExpValidator*>(poEdit->validator());
        EXPECT_EQ(poValidator != nullptr, bHex) << roText.first;
        if (poValidator == nullptr)
            continue;
        // With the edit as parent, the validator is deleted together with it and needs no other
        // owner.
        EXPECT_EQ(poValidator->parent(), poEdit);
        // An optional 0x or 0X, then exactly eight hexadecimal digits: 0x1234ABCD is accepted,
        // while 0x1234 is still incomplete. Both letter cases are spelled out in the pattern,
        // which is why it can stay case sensitive.
        EXPECT_EQ(poValidator->regExp().pattern(), "(0(x|X))?(\\d|[a-f]|[A-F]){8,8}");
        EXPECT_EQ(poValidator->regExp().caseSensitivity(), Qt::CaseSensitive);
        EXPECT_FALSE(oValidators.contains(poValidator));
        oValidators << poValidator;
    }
    // The six edits whose expected text is 0x: magic number, CRC, flash, binary and the two
    // offsets. The count makes sure the loop did not skip one of them.
    EXPECT_EQ(oValidators.size(), 6);
    // The backslashes make 0 and x fixed characters. Without the first one, 0 would be a mask
    // character that stands for an optional digit. Eight H places for hexadecimal digits follow.
    EXPECT_EQ(child<QLineEdit>("lineEditMagic")->inputMask(), "\\0\\xHHHHHHHH");
    // A 0 in a mask is a digit that may be left blank, and text() drops blanks. An empty edit
    // therefore reads as its separators alone: this mask gives the two dots expected above, the
    // next one three.
    EXPECT_EQ(child<QLineEdit>("lineEditDevice")->inputMask(), "000.00000.000");
    EXPECT_EQ(child<QLineEdit>("lineEditSW")->inputMask(), "000.000.00000.0000000000");
    EXPECT_EQ(child<QLineEdit>("lineEditSize")->inputMask(), "0000000000");
}

TEST_F(MainWindowTest, WidgetsAreRegisteredForContextHelp)
{
    build();
    const QList<QPair<QWidget*, QString>> oTopics = {
        {m_poWindow, "pexo"},
        {m_poWindow->statusBar(), "pexo.status_bar"},
        {m_poWindow->menuBar(), "pexo.menu_bar"},
        {child<QWidget>("groupBoxFile"), "pexo.file"},
        {child<QWidget>("lineEditFileName"), "pexo.file.file_name"},
        {child<QWidget>("labelDeviceExt"), "pexo.file_information.device_id"},
        {child<QWidget>("labelMagicExt"), "pexo.file_information.magic_number"},
        {child<QWidget>("labelHWExt"), "pexo.file_information.hardware_version_number"},
        {child<QWidget>("labelSWExt"), "pexo.file_information.software_version_number"},
        {child<QWidget>("labelCRCExt"), "pexo.file_information.checksum"},
        {child<QWidget>("labelFlashExt"), "pexo.file_information.flash_start_address"},
        {child<QWidget>("labelSizeExt"), "pexo.extended_file_information.size"},
        {child<QWidget>("labelBinaryExt"), "pexo.extended_file_information.binary_start_address"},
        {child<QWidget>("labelOffsetCRCExt"), "pexo.extended_file_information.offset"},
        {child<QWidget>("labelOffsetNextHeaderExt"), "pexo.extended_file_information.offset_next_header"},
        {child<QWidget>("comboBoxPortSelection"), "pexo.connection.port_selection"},
        {child<QWidget>("spinBoxResetDelay"), "pexo.extended_connection_settings.reset_delay"},
        {child<QWidget>("spinBoxTimeToWaitForPexo"), "pexo.extended_connection_settings.time_to_wait_for_pexo"},
        {child<QWidget>("spinBoxTimeToWaitBeforePexo"), "pexo.extended_connection_settings.time_to_wait_befor_pexo"},
        {child<QWidget>("pushButtonExtendedConnectionDefaults"),
         "pexo.extended_connection_settings.extended_connection_defaults"},
        {m_poWindow->findChild<QToolBar*>(), "pexo.toolbar"},
        {versionLabel(), "pexo.status_bar.version"},
    };
    // Uses EXPECT, so one wrong topic does not hide the others. A lookup by name that failed has
    // already been reported by child().
    for (const auto& roTopic : oTopics)
        EXPECT_EQ(NHelp::CHelp::helpTopic(roTopic.first), roTopic.second);

    // The toolbar's buttons get theirs through widgetForAction.
    QToolBar* poToolBar = m_poWindow->findChild<QToolBar*>();
    const QList<QPair<QString, QString>> oButtons = {{"&Open...", "open"},     {"&Write Header", "save"},
                                                     {"&Reload file", "refresh"}, {"&Search devices", "rescan"},
                                                     {"&Flash device", "flash"}};
    // The tool bar creates a button of its own for an action added to it, and widgetForAction
    // returns that button. Help is registered on the button, so the test asks for its topic and
    // not the action's.
    for (const auto& roButton : oButtons)
        EXPECT_EQ(NHelp::CHelp::helpTopic(poToolBar->widgetForAction(action(roButton.first))),
                  "pexo.toolbar." + roButton.second);
    // Catches a widget that is registered but not listed here. The list above names 22 and the
    // buttons add 5, which makes 27 of the 32; the status bar's help label is another, and its
    // topic is checked in the status bar test.
    EXPECT_EQ(NHelp::CHelp::instance()->registeredWidgets().size(), 24 + 8);
}

// One expected action. The text is also the key by which the action is looked up, so it must match
// with its ampersand and dots. An empty key sequence means that the action has no shortcut.
struct SActionRow
{
    const char* m_pcText;
    QKeySequence m_oShortcut;
    const char* m_pcStatusTip;
    bool m_bIcon;
};

TEST_F(MainWindowTest, ActionsMenusAndToolbar)
{
    build();
    const QList<SActionRow> oActions = {
        {"&Open...", QKeySequence(QKeySequence::Open), "Open flash file", true},
        {"&Write Header", QKeySequence(), "Write header to flash file", true},
        {"&Change Access Level", QKeySequence(), "Change access level to flash device.", true},
        {"&Quit", QKeySequence("Ctrl+Q"), "Quit Quilmoran Flash Tool", false},
        {"&Extended file information view", QKeySequence(),
         "Check to show extended QUILMORAN file information; uncheck to display only short view.", false},
        {"&Extended connection settings", QKeySequence(),
         "Check to show extended connection settings; uncheck to display only short view.", false},
        {"&Reload file", QKeySequence("F5"), "Reload file information", true},
        {"&Flash device", QKeySequence(), "Flash device with selected file", true},
        {"&Search devices", QKeySequence(), "Search devices", true},
        {"&Language", QKeySequence(), "Change the language used by Quilmoran Flash Tool", true},
        {"&Help", QKeySequence(), "Show help for Quilmoran Flash Tool", true},
        {"&About Quilmoran Flash Tool", QKeySequence(), "Show information about Quilmoran Flash Tool", false},
    };
    // Direct children only: this leaves out the actions owned by the tool bar, the menus or the
    // edits. Children come in the order of their creation, so the resulting list also fixes the
    // order in which the window creates its actions.
    const QList<QAction*> oOwn = m_poWindow->findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly);
    QStringList oTexts;
    for (QAction* poAction : oOwn) {
        // Actions without a text and one named like the tool bar are not part of the expected
        // table, so they are left out of the comparison.
        if (!poAction->text().isEmpty() && poAction->text() != "Device")
            oTexts << poAction->text();
    }
    QStringList oExpectedTexts;
    for (const SActionRow& roRow : oActions) {
        oExpectedTexts << roRow.m_pcText;
        QAction* poAction = action(roRow.m_pcText);
        // Stops the test here, since the following lines use the pointer.
        ASSERT_NE(poAction, nullptr);
        EXPECT_EQ(poAction->shortcut(), roRow.m_oShortcut) << roRow.m_pcText;
        EXPECT_EQ(poAction->statusTip(), roRow.m_pcStatusTip);
        // QAction builds a tool tip from its text when none was set, without the ampersand and the
        // trailing dots: "&Open..." becomes "Open". A match shows that the window sets no tip
        // itself.
        EXPECT_EQ(poAction->toolTip(), QString(roRow.m_pcText).remove('&').remove("...")) << "no own tool tip";
        EXPECT_EQ(!poAction->icon().isNull(), roRow.m_bIcon) << roRow.m_pcText;
    }
    // Compares the whole list at once, so an extra action, a missing one or a changed order fails
    // even though the row checks above pass.
    EXPECT_EQ(oTexts, oExpectedTexts);
    EXPECT_TRUE(action("&Extended file information view")->isCheckable());
    EXPECT_TRUE(action("&Extended connection settings")->isCheckable());
    // F1 belongs to the context help.
    EXPECT_TRUE(action("&Help")->shortcut().isEmpty());
    // Created and connected, but placed nowhere.
    EXPECT_TRUE(action("&Change Access Level")->associatedWidgets().isEmpty());

    const QList<QPair<QString, QStringList>> oMenus = {
        {"&File", {"&Open...", "&Write Header", "&Quit"}},
        {"&View", {"&Extended file information view", "&Extended connection settings", "&Reload file"}},
        {"&Device", {"&Search devices", "&Flash device"}},
        {"&Settings", {"&Language"}},
        {"&Help", {"&Help", "&About Quilmoran Flash Tool"}},
    };
    const QList<QAction*> oBar = m_poWindow->menuBar()->actions();
    // The loop below indexes both lists with the same counter, so their sizes must agree first.
    ASSERT_EQ(oBar.size(), oMenus.size());
    for (int i = 0; i < oMenus.size(); ++i) {
        EXPECT_EQ(oBar[i]->text(), oMenus[i].first);
        QStringList oEntries;
        // The entries are compared in order, and a separator would count as an entry with an empty
        // text.
        for (QAction* poEntry : oBar[i]->menu()->actions()) {
            EXPECT_FALSE(poEntry->isSeparator());
            oEntries << poEntry->text();
        }
        EXPECT_EQ(oEntries, oMenus[i].second);
    }

    QList<QToolBar*> oToolBars = m_poWindow->findChildren<QToolBar*>();
    ASSERT_EQ(oToolBars.size(), 1);
    EXPECT_EQ(oToolBars[0]->windowTitle(), "Device");
    EXPECT_TRUE(oToolBars[0]->objectName().isEmpty());
    EXPECT_EQ(oToolBars[0]->iconSize(), QSize(32, 32));
    QStringList oTools;
    for (QAction* poTool : oToolBars[0]->actions())
        oTools << poTool->text();
    // The tool bar has an order of its own that mixes the entries of three menus, so it is checked
    // apart from them.
    EXPECT_EQ(oTools, QStringList({"&Open...", "&Write Header", "&Reload file", "&Search devices", "&Flash device"}));
}

TEST_F(MainWindowTest, StatusBarWidgetsInTheirOrder)
{
    build();
    // The positions compared at the end exist only after the window has been shown and laid out.
    m_poWindow->show();
    QStatusBar* poBar = m_poWindow->statusBar();
    QLabel* poVersion = versionLabel();
    ASSERT_NE(poVersion, nullptr);
    EXPECT_EQ(poVersion->text(), "Version: " + CGlobal::instance()->version());
    EXPECT_EQ(poVersion->margin(), 2);
    auto* poProgress = poBar->findChild<QProgressBar*>("ProgressBarDeviceList");
    auto* poCode = poBar->findChild<QLabel*>("StatusCodeDfuDevice");
    ASSERT_TRUE(poProgress != nullptr && poCode != nullptr);
    EXPECT_EQ(poCode->text(), "Status Code: 0");
    // isHidden() tells whether the label itself was hidden, whatever its parents do. isVisible()
    // would not tell the two cases apart.
    EXPECT_TRUE(poCode->isHidden());
    EXPECT_EQ(poCode->margin(), 2);
    // The help label is found by elimination: it is the label that is neither the version nor the
    // status code. A further label in the status bar would make this choice ambiguous, and the
    // loop would then take the last one.
    QLabel* poHelpLabel = nullptr;
    for (QLabel* poLabel : poBar->findChildren<QLabel*>()) {
        if (poLabel != poVersion && poLabel != poCode)
            poHelpLabel = poLabel;
    }
    ASSERT_NE(poHelpLabel, nullptr);
    EXPECT_TRUE(poHelpLabel->text().isEmpty());
    EXPECT_TRUE(poHelpLabel->autoFillBackground());
    EXPECT_EQ(NHelp::CHelp::helpTopic(poHelpLabel), "pexo.status_bar.help");
    // Runs the event loop until the version label is on screen. Before that the geometries below
    // could still be those from before the layout.
    QTRY_VERIFY(poVersion->isVisible());
    // Help label at the left, stretching; then the progress bar; the version
    // at the right end.
    EXPECT_LT(poHelpLabel->geometry().right(), poProgress->geometry().left());
    // right() is the last pixel inside a widget, so a strict comparison with the next one's left()
    // means that the two do not overlap.
    EXPECT_LT(poProgress->geometry().right(), poVersion->geometry().left());
}

// The level and the flag are the inputs of a row, the other members the expected result. m_bFlash
// stands for both the button and the action. It is not simply "ready and allowed": the last row
// expects it true with the flag false.
struct SStateRow
{
    CAccessLevel::EAccessLevel m_eLevel;
    bool m_bReady;
    bool m_bFlash;
    bool m_bEditsShown;
    bool m_bSpinBoxesEditable;
    bool m_bWriteHeader;
};

TEST_F(MainWindowTest, WidgetStatesFollowTheFlagAndTheLevel)
{
    build();
    m_poWindow->show();
    const QStringList oEdits = {"lineEditDevice", "lineEditMagic", "lineEditHW", "lineEditSW", "lineEditCRC",
                                "lineEditFlash", "lineEditSize", "lineEditBinary", "lineEditOffsetCRC",
                                "lineEditOffsetNextHeader"};
    const QStringList oSpinBoxes = {"spinBoxResetDelay", "spinBoxTimeToWaitForPexo", "spinBoxTimeToWaitBeforePexo"};
    // The order of the rows matters at the end. Level 3 matches no known level, so flash, edits,
    // spin boxes and header action keep what the DEVELOPMENT row before it left, including an
    // enabled flash button while the list is not ready.
    const QList<SStateRow> oRows = {
        {CAccessLevel::E_ACCESSLEVEL_CUSTOMER, false, false, false, true, false},
        {CAccessLevel::E_ACCESSLEVEL_CUSTOMER, true, true, false, true, false},
        {CAccessLevel::E_ACCESSLEVEL_READ_ONLY, true, false, false, false, false},
        {CAccessLevel::E_ACCESSLEVEL_READ_ONLY, false, false, false, false, false},
        {CAccessLevel::E_ACCESSLEVEL_SERVICE, true, true, false, true, false},
        {CAccessLevel::E_ACCESSLEVEL_ADV_SERVICE, true, true, false, true, false},
        {CAccessLevel::E_ACCESSLEVEL_FACTORY, true, true, false, true, false},
        {CAccessLevel::E_ACCESSLEVEL_DEVELOPMENT, false, false, true, true, true},
        {CAccessLevel::E_ACCESSLEVEL_DEVELOPMENT, true, true, true, true, true},
        // Any other value leaves the level's part as it was (DEVELOPMENT's).
        {CAccessLevel::EAccessLevel(3), false, true, true, true, true},
    };
    for (const SStateRow& roRow : oRows) {
        SCOPED_TRACE(testing::Message() << "level " << int(roRow.m_eLevel) << " ready " << roRow.m_bReady);
        // The level goes first. The window's slot for a level change may run with the flag of the
        // previous row; the next call sets the flag and updates again, so the checks see both new
        // values.
        CAccessLevel::instance()->setAccessLevel(roRow.m_eLevel);
        CPexoMainWindowTestAccess::setDeviceListReady(m_poWindow, roRow.m_bReady);
        EXPECT_EQ(m_poWindow->cursor().shape(), roRow.m_bReady ? Qt::ArrowCursor : Qt::WaitCursor);
        EXPECT_EQ(child<QComboBox>("comboBoxPortSelection")->isEnabled(), roRow.m_bReady);
        // These three follow the flag alone, whatever the level is. The four in the next loop stay
        // usable even while the device list is not ready.
        for (const char* pcText : {"&Search devices", "&Reload file", "&Open..."})
            EXPECT_EQ(action(pcText)->isEnabled(), roRow.m_bReady) << pcText;
        for (const char* pcText : {"&Quit", "&Extended file information view", "&Language", "&Help"})
            EXPECT_TRUE(action(pcText)->isEnabled()) << pcText;
        EXPECT_EQ(child<QPushButton>("pushButtonFlash")->isEnabled(), roRow.m_bFlash);
        EXPECT_EQ(action("&Flash device")->isEnabled(), roRow.m_bFlash);
        for (const QString& roEdit : oEdits) {
            QLineEdit* poEdit = child<QLineEdit>(roEdit.toLatin1().constData());
            // Looks at the edit's own hidden state. Some edits sit in the extended view, which is
            // hidden in this test, so isVisible() would be false for them at each level.
            EXPECT_EQ(!poEdit->isHidden(), roRow.m_bEditsShown) << qPrintable(roEdit);
            // For hidden edits the table makes no statement about read-only and enabled, so these
            // are checked only when the edits are shown.
            if (roRow.m_bEditsShown) {
                EXPECT_FALSE(poEdit->isReadOnly());
                EXPECT_TRUE(poEdit->isEnabled());
            }
        }
        for (const QString& roSpin : oSpinBoxes) {
            QSpinBox* poSpin = child<QSpinBox>(roSpin.toLatin1().constData());
            // Both properties are set from the level, and they must change together: enabled and
            // writable, or disabled and read-only.
            EXPECT_EQ(poSpin->isEnabled(), roRow.m_bSpinBoxesEditable);
            EXPECT_EQ(poSpin->isReadOnly(), !roRow.m_bSpinBoxesEditable);
        }
        EXPECT_EQ(action("&Write Header")->isVisible(), roRow.m_bWriteHeader);
    }
    // The edits inside the hidden extended view stay invisible though shown.
    EXPECT_FALSE(child<QGroupBox>("groupBoxExtendedFileView")->isVisible());
    EXPECT_FALSE(child<QLineEdit>("lineEditSize")->isVisible());
    EXPECT_TRUE(child<QLineEdit>("lineEditDevice")->isVisible());
    // The level lives in a singleton that outlasts the window. Setting a known one lets the
    // teardown run with it and not with the undefined value 3.
    CAccessLevel::instance()->setAccessLevel(CAccessLevel::E_ACCESSLEVEL_CUSTOMER);
}

// The two views start in different states, so that one trigger opens a view and the other closes
// one, and both height limits are reached.
TEST_F(MainWindowTest, ViewSlotsShowTheGroupsAndSetTheHeightLimits)
{
    store("ExtendedViewFileInformation", true);
    store("ExtendedViewDeviceConnection", false);
    build();
    // The wanted minimum is capped by the screen: with a height of 768 the extended limit of 850
    // becomes 768, while 550 stays 550.
    const int iScreen = m_poWindow->screen()->geometry().height();
    // Whoever starts the test can name the screen height that it should find. Without the variable
    // this check is skipped and the real height is used.
    const QByteArray oExpected = qgetenv("QFT_EXPECTED_SCREEN_HEIGHT");
    if (!oExpected.isEmpty()) {
        EXPECT_EQ(iScreen, oExpected.toInt());
    }

    // Taken from the settings without triggering.
    QAction* poFile = action("&Extended file information view");
    QAction* poConnection = action("&Extended connection settings");
    EXPECT_TRUE(poFile->isChecked());
    EXPECT_FALSE(poConnection->isChecked());
    EXPECT_FALSE(child<QGroupBox>("groupBoxExtendedFileView")->isHidden());
    EXPECT_TRUE(child<QGroupBox>("groupBoxExtendedConnectionSettings")->isHidden());

    // The next layout activation overrules the limits: read them right away.
    poConnection->trigger();
    EXPECT_EQ(m_poWindow->minimumHeight(), qMin(iScreen, 850));
    EXPECT_EQ(m_poWindow->maximumHeight(), 16777215);
    EXPECT_FALSE(child<QGroupBox>("groupBoxExtendedConnectionSettings")->isHidden());
    EXPECT_TRUE(CGlobal::instance()->extendedViewDeviceConnection());
    // Each slot looks at its own view only.
    poFile->trigger();
    // The limit drops to 550 although the connection view is still open, since this slot considers
    // the file view alone.
    EXPECT_EQ(m_poWindow->minimumHeight(), qMin(iScreen, 550));
    EXPECT_TRUE(child<QGroupBox>("groupBoxExtendedFileView")->isHidden());
    EXPECT_FALSE(CGlobal::instance()->extendedViewFileInformation());
    // The same limit as a plain number, so that on this known screen the check does not rest on
    // the qMin() formula.
    if (oExpected == "768") {
        EXPECT_EQ(m_poWindow->minimumHeight(), 550);
    }
}

TEST_F(MainWindowTest, SetToDefaultsStoresTheDefaultsAtOnce)
{
    store("ResetDelay", 5000);
    store("TimeToWaitForPexo", 7000);
    store("TimeToWaitBeforePexo", 8000);
    build();
    // The stored reset delay equals the default of 5000, so a button that did nothing would pass.
    // Setting 6000 first makes sure that the click has to write the value.
    CGlobal::instance()->setResetDelay(6000);
    child<QPushButton>("pushButtonExtendedConnectionDefaults")->click();
    EXPECT_EQ(child<QSpinBox>("spinBoxResetDelay")->value(), 5000);
    EXPECT_EQ(child<QSpinBox>("spinBoxTimeToWaitForPexo")->value(), 3000);
    EXPECT_EQ(child<QSpinBox>("spinBoxTimeToWaitBeforePexo")->value(), 3000);
    // No quit has happened yet: the click itself writes to the global settings as well as to the
    // spin boxes.
    EXPECT_EQ(CGlobal::instance()->resetDelay(), 5000);
    EXPECT_EQ(CGlobal::instance()->timeToWaitForPexo(), 3000);
    EXPECT_EQ(CGlobal::instance()->timeToWaitBeforePexo(), 3000);
}

TEST_F(MainWindowTest, ConstructionWritesTheStoredFileNameBack)
{
    store("FlashFileName", "/nowhere/firmware.fwf");
    build();
    EXPECT_EQ(child<QLineEdit>("lineEditFileName")->text(), "/nowhere/firmware.fwf");
    // A separate QSettings object. Within one process such objects see each other's changes at
    // once, so no sync() is needed before reading.
    QSettings oSettings;
    EXPECT_EQ(oSettings.value("FlashFileName").toString(), "/nowhere/firmware.fwf");
    // All seven keys were written during construction.
    for (const char* pcKey : {"PortSelection", "ExtendedViewFileInformation", "ExtendedViewDeviceConnection",
                              "ResetDelay", "TimeToWaitForPexo", "TimeToWaitBeforePexo"})
        EXPECT_TRUE(oSettings.contains(pcKey)) << pcKey;
}

TEST_F(MainWindowTest, AnyTimerEventIsPassedOnAsTimeout)
{
    build();
    QSignalSpy oTimeouts(m_poWindow, SIGNAL(timeoutTimerEvent()));
    // Neither number belongs to a timer started here, which shows that the window does not compare
    // the id. sendEvent() delivers at once, so the count can be read right after the loop.
    for (int iId : {1, 4711}) {
        QTimerEvent oEvent(iId);
        QCoreApplication::sendEvent(m_poWindow, &oEvent);
    }
    EXPECT_EQ(oTimeouts.count(), 2);
}

TEST_F(MainWindowTest, WindowSignalsReachTheThread)
{
    build();
    // The thread's answers come from its worker: take them queued on this
    // thread (a signal spy would record them on the worker).
    QObject oReceiver;
    QList<TPortList> oPortLists;
    QList<TDeviceList> oDeviceLists;
    // Both connections are made before the first request, as an answer sent earlier would be lost.
    QObject::connect(thread(), &NDeviceConnection::CDeviceConnectionThread::portListUpdateReady, &oReceiver,
                     [&oPortLists](TPortList a_oList) { oPortLists << a_oList; });
    QObject::connect(thread(), &NDeviceConnection::CDeviceConnectionThread::deviceListUpdateReady, &oReceiver,
                     [&oDeviceLists](TDeviceList a_oList) { oDeviceLists << a_oList; });

    emit m_poWindow->portListUpdateNeeded();
    // Waiting runs the event loop, without which the queued answer would not be delivered. On a
    // timeout the macro leaves the test, and TearDown() still ends the thread.
    QTRY_COMPARE_WITH_TIMEOUT(oPortLists.size(), 1, 5000);
    // No device here: the list holds only the thread's own entry.
    EXPECT_EQ(oPortLists[0], TPortList{thread()->autoDetectText()});

    emit m_poWindow->deviceListUpdateNeeded(TPortList{thread()->autoDetectText()});
    // An answer comes even when no device is found: one list arrives, and that list is empty.
    QTRY_COMPARE_WITH_TIMEOUT(oDeviceLists.size(), 1, 5000);
    EXPECT_TRUE(oDeviceLists[0].isEmpty());
}

TEST_F(MainWindowTest, EveryConnectionOfTheWiringExists)
{
    build();
    // A string connection that does not resolve only warns: check that each
    // one is there. Disconnecting ends the test's wiring; the quit follows.
    QObject* poThread = thread();
    QObject* poLevel = CAccessLevel::instance();
    // One expected connection in the string form that QObject::disconnect() takes. A null slot is
    // a wildcard for whatever slot of the receiver is connected to the signal.
    struct SWire
    {
        QObject* m_poSender;
        const char* m_pcSignal;
        QObject* m_poReceiver;
        const char* m_pcSlot;
    };
    const QList<SWire> oWires = {
        {child<QComboBox>("comboBoxPortSelection"), SIGNAL(activated(int)), m_poWindow,
         SLOT(onPortSelectionChanged(int))},
        {child<QLineEdit>("lineEditFileName"), SIGNAL(returnPressed()), m_poWindow, SLOT(onActionRefresh())},
        {child<QPushButton>("pushButtonExtendedConnectionDefaults"), SIGNAL(clicked()), m_poWindow,
         SLOT(onActionExtendedConnectionDefaults())},
        {child<QPushButton>("pushButtonFlash"), SIGNAL(clicked()), m_poWindow, SLOT(onActionFlash())},
        {poLevel, SIGNAL(accessLevelChanged(NPexo::CAccessLevel::EAccessLevel)), m_poWindow,
         SLOT(onAccessLevelChanged(NPexo::CAccessLevel::EAccessLevel))},
        {poThread, SIGNAL(updateProgress(int, int, int)), m_poWindow, SLOT(onUpdateProgress(int, int, int))},
        {poThread, SIGNAL(portListUpdateReady(TPortList)), m_poWindow, SLOT(onPortListUpdateReady(TPortList))},
        {poThread, SIGNAL(deviceListUpdateReady(TDeviceList)), m_poWindow, SLOT(onDeviceListUpdateReady(TDeviceList))},
        // Connected by member-function pointers: found by signal and receiver.
        {poThread, SIGNAL(portListUpdate_DevicesWithErrorDetected(TPortList)), m_poWindow, nullptr},
        {poThread, SIGNAL(startTimeoutTimer()), m_poWindow, SLOT(startTimeoutTimer())},
        {poThread, SIGNAL(killTimeoutTimer()), m_poWindow, SLOT(killTimeoutTimer())},
        {m_poWindow, SIGNAL(portListUpdateNeeded()), poThread, SLOT(doPortListUpdate())},
        {m_poWindow, SIGNAL(deviceListUpdateNeeded(TPortList)), poThread, SLOT(doDeviceListUpdate(TPortList))},
        {m_poWindow, SIGNAL(timeoutTimerEvent()), poThread, SLOT(timeoutTimerSlot())},
    };
    // disconnect() returns true only if it removed something, so it can test for a connection
    // without sending the signal and setting off real work. Afterwards the window and the thread
    // are cut apart, and the quit still has to end the thread.
    for (const SWire& roWire : oWires)
        EXPECT_TRUE(QObject::disconnect(roWire.m_poSender, roWire.m_pcSignal, roWire.m_poReceiver, roWire.m_pcSlot))
            << roWire.m_pcSignal << " -> " << (roWire.m_pcSlot != nullptr ? roWire.m_pcSlot : "(pointer)");
    // Each exactly once.
    for (const SWire& roWire : oWires)
        EXPECT_FALSE(QObject::disconnect(roWire.m_poSender, roWire.m_pcSignal, roWire.m_poReceiver, roWire.m_pcSlot));
}

TEST_F(MainWindowTest, ContextHelpAndTheHelpActionReachTheViewer)
{
    build();
    m_poWindow->show();
    QLineEdit* poFileName = child<QLineEdit>("lineEditFileName");
    // F1 goes to the edit, whose topic pexo.file.file_name leads to the page file.htm and its
    // anchor file_name.
    QTest::keyClick(poFileName, Qt::Key_F1);
    QFile oStdin(NPexoTest::assistantLog() + ".stdin");
    // Reads the log afresh at each call, since the viewer is another process that may still be
    // writing. While the file does not exist, the read gives nothing and split() returns one empty
    // element, so the wait goes on.
    const auto commands = [&oStdin]() {
        oStdin.open(QIODevice::ReadOnly);
        const QList<QByteArray> oCommands = oStdin.readAll().split('\0');
        oStdin.close();
        return oCommands;
    };
    // Each command ends with a zero byte, so the split leaves an empty element at the end: one
    // command gives 2 elements, two give 3. Waiting for that count also means that the command has
    // arrived in full.
    QTRY_COMPARE_WITH_TIMEOUT(commands().size(), 2, 5000);
    EXPECT_EQ(commands()[0], "setSource qthelp://example.quilmoran.pexo.general/doc/file.htm#file_name");

    // The second command lands in the same log behind the first, which is why the element count
    // rises to 3 and the new page is at index 1.
    action("&Help")->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(commands().size(), 3, 5000);
    EXPECT_EQ(commands()[1], "setSource qthelp://example.quilmoran.pexo.general/doc/pexo_general.htm");

    // The process id has to be read while the viewer is still running, before the window is
    // deleted.
    QFile oPidFile(NPexoTest::assistantLog() + ".pid");
    ASSERT_TRUE(oPidFile.open(QIODevice::ReadOnly));
    const QByteArray oPid = oPidFile.readAll().trimmed();
    // Deleting the window ends the viewer.
    quit();
    // Deleted here and not in TearDown(), because the test looks at what the deletion causes. The
    // null pointer keeps TearDown() from quitting and deleting again.
    delete m_poWindow;
    m_poWindow = nullptr;
    // The viewer counts as ended when its entry in /proc is gone, or when its state is Z, a
    // process that has exited but was not yet collected. The state letter stands two characters
    // after the last closing bracket; searching from the end copes with brackets inside the
    // program name.
    const auto ended = [&oPid]() {
        QFile oStat("/proc/" + oPid + "/stat");
        if (!oStat.open(QIODevice::ReadOnly))
            return true;
        const QByteArray oText = oStat.readAll();
        return oText.mid(oText.lastIndexOf(')') + 2, 1) == "Z";
    };
    QElapsedTimer oClock;
    oClock.start();
    // Waits up to five seconds in steps of 10 ms. qWait() keeps the event loop running, so that Qt
    // can handle the end of the process meanwhile.
    while (!ended() && oClock.elapsed() < 5000)
        QTest::qWait(10);
    EXPECT_TRUE(ended());
}

TEST_F(MainWindowTest, DialogActionsRunTheirDialogs)
{
    build();
    m_poWindow->show();
    CDialogDriver oDriver;
    QString oVersionInBox;
    // The observer gets a dialog's widget and keeps the version text if it has such a label. Other
    // dialogs leave the text as it was.
    oDriver.setObserver([&oVersionInBox](QWidget* a_poWidget) {
        if (QLabel* poVersion = a_poWidget->findChild<QLabel*>("labelVersion"))
            oVersionInBox = poVersion->text();
    });
    // The answers are lined up before the first dialog opens, because a modal dialog holds up the
    // test until it is closed. There is one step for each of the four calls below, in the same
    // order; the about box is closed with Escape.
    oDriver.thenReject().thenEscape().thenReject().thenReject().start();
    action("&Language")->trigger();
    action("&About Quilmoran Flash Tool")->trigger();
    action("&Change Access Level")->trigger();
    // The second way to the same dialog, which is why its class appears twice in the expected
    // list.
    CPexoMainWindowTestAccess::changeAccessLevel(m_poWindow);
    QStringList oClasses;
    for (const auto& roRecord : oDriver.records()) {
        oClasses << roRecord.m_oClassName;
        // Only the language dialog's title is checked. For the other dialogs both sides are empty
        // strings and compare equal.
        EXPECT_EQ(roRecord.m_oClassName == "NPexo::CSelectLanguageDialog" ? roRecord.m_oTitle : QString(),
                  roRecord.m_oClassName == "NPexo::CSelectLanguageDialog" ? "Select Language" : QString());
    }
    EXPECT_EQ(oClasses, QStringList({"NPexo::CSelectLanguageDialog", "NPexo::CAboutDialog",
                                     "NPexo::CChangeAccessLevelDialog", "NPexo::CChangeAccessLevelDialog"}));
    // The about box shows the status bar's version text.
    ASSERT_NE(versionLabel(), nullptr);
    EXPECT_EQ(oVersionInBox, versionLabel()->text());
    // The language dialog was rejected, so nothing may have been stored.
    EXPECT_FALSE(QSettings().contains("Language"));

    // The supported-devices dialog has a slot and no action.
    oDriver.thenReject();
    QMetaObject::invokeMethod(m_poWindow, "onActionSupportedDevices", Qt::DirectConnection);
    EXPECT_EQ(oDriver.records().last().m_oClassName, "NPexo::CSupportedDevicesDialog");
}

// Records every popup that is shown, and closes it at once (a context menu
// may run a loop of its own).
class CPopupWatch : public QObject
{
public:
    // Installed on the application, since a popup is a widget created elsewhere that the test
    // cannot know in advance. The filter sees the events of all objects on this thread for as long
    // as the watch exists.
    CPopupWatch() { qApp->installEventFilter(this); }
    ~CPopupWatch() override { qApp->removeEventFilter(this); }
    // Handles the pending events first, so that popups still to come are recorded and the delayed
    // closes run. Then it hands out the list and empties it: each call reports what was shown
    // since the one before.
    QStringList takeShown()
    {
        QCoreApplication::processEvents();
        const QStringList oShown = m_oShown;
        m_oShown.clear();
        return oShown;
    }

protected:
    bool eventFilter(QObject* a_poWatched, QEvent* a_poEvent) override
    {
        // Window objects that are no widgets get show events too, so the type is tested before the
        // cast.
        if (a_poEvent->type() == QEvent::Show && a_poWatched->isWidgetType()) {
            auto* poWidget = static_cast<QWidget*>(a_poWatched);
            if (poWidget->windowType() == Qt::Popup) {
                QStringList oEntries;
                for (QAction* poAction : poWidget->actions())
                    oEntries << poAction->text();
                // A popup becomes one string with its entries joined by a bar, so the list size is
                // the number of popups. A menu with the single entry Device is recorded as
                // "Device".
                m_oShown << oEntries.join('|');
                // Closing inside the show event would interfere with showing, so it waits for the
                // next turn of the event loop. That turn may be the menu's own loop, which the
                // close then ends. With the widget as context, the call is dropped if the widget
                // is deleted first.
                QTimer::singleShot(0, poWidget, &QWidget::close);
            }
        }
        // The event is passed on, so the popup opens as it would without the watch.
        return QObject::eventFilter(a_poWatched, a_poEvent);
    }

private:
    QStringList m_oShown;
};

// Right clicks come through the window system, as the platform delivers
// them: to the window's QWindow, which finds the widget under the mouse.
void rightClick(QWidget* a_poWindow, QWidget* a_poTarget)
{
    // The click is sent to the top window, so the point is converted to its coordinates. The
    // target must lie inside that window, and the window must have been shown, as windowHandle()
    // is null before.
    const QPoint oPoint = a_poTarget->mapTo(a_poWindow, a_poTarget->rect().center());
    QTest::mouseClick(a_poWindow->windowHandle(), Qt::RightButton, Qt::NoModifier, oPoint);
}

// The context-menu key, as the platform turns it into an event for the
// window: the window gives it to the focus widget, or takes it itself.
void contextMenuKey(QMainWindow* a_poWindow)
{
    // Marked as a keyboard event, so the receiver is chosen by focus and the position does not
    // matter for that.
    QContextMenuEvent oEvent(QContextMenuEvent::Keyboard, QPoint(), a_poWindow->mapToGlobal(QPoint()));
    QCoreApplication::sendEvent(a_poWindow->windowHandle(), &oEvent);
}

// Held as for a flash, between two of its dialogs: the disabled bars would
// pass a right click on to the window, which would open its own popup (the
// tool bar's show and hide entry) and let the tool bar be hidden.
TEST_F(MainWindowTest, NoContextMenuOpensWhileTheWindowIsHeldForAFlash)
{
    build();
    m_poWindow->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_poWindow));
    QToolBar* poToolBar = m_poWindow->findChild<QToolBar*>();
    ASSERT_NE(poToolBar, nullptr);
    CPopupWatch oWatch;
    // Shows first that this click does open a popup. Without this, the empty lists below could
    // also mean that the click went astray.
    rightClick(m_poWindow, poToolBar);
    const QStringList oBefore = oWatch.takeShown();
    ASSERT_EQ(oBefore, QStringList({"Device"})) << "the tool bar's popup, before the flash";
    // The key reaches the focus widget: the file name's own menu.
    m_poWindow->activateWindow();
    // The key goes to the focus widget, and the edit takes the focus properly only in an active
    // window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_poWindow));
    child<QLineEdit>("lineEditFileName")->setFocus();
    contextMenuKey(m_poWindow);
    // The entries of an edit's own menu come from Qt, so only the number of popups is compared.
    ASSERT_EQ(oWatch.takeShown().size(), 1) << "the key's popup, before the flash";

    const QList<QPair<const char*, QWidget*>> oTargets = {
        {"tool bar", poToolBar},
        {"menu bar", m_poWindow->menuBar()},
        {"status bar", m_poWindow->statusBar()},
        {"central widget", m_poWindow->centralWidget()},
        {"file name", child<QLineEdit>("lineEditFileName")},
    };
    {
        // The lock holds from here to the end of the block and is released by its destructor.
        const NPexo::CFlashInputLock oLock(m_poWindow);
        for (const auto& roTarget : oTargets) {
            rightClick(m_poWindow, roTarget.second);
            EXPECT_EQ(oWatch.takeShown(), QStringList()) << roTarget.first;
        }
        // The edit had the focus before the lock, so this covers the key both for the focus widget
        // and for the window itself.
        contextMenuKey(m_poWindow);
        EXPECT_EQ(oWatch.takeShown(), QStringList()) << "context-menu key";
        EXPECT_TRUE(poToolBar->isVisible());

        // The flash's dialogs are children of the window, and windows of
        // their own: their edits keep their menus.
        NAccessCtrl::CAccessCtrlLogin oLogin(m_poWindow, NAccessHandler::E_PINLEVEL_MASTER);
        // show() and not exec(), so the test keeps control. The dialog is declared after the lock
        // and is therefore destroyed before the window is released.
        oLogin.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&oLogin));
        auto* poPin = oLogin.findChild<QLineEdit*>("m_oLineEditCurrentPassword");
        ASSERT_NE(poPin, nullptr);
        // Sent to the dialog's own native window; the lock on the main window must not catch it.
        rightClick(&oLogin, poPin);
        EXPECT_EQ(oWatch.takeShown().size(), 1) << "the login dialog's PIN edit";
    }
    // The same click gives the same popup as at the start, so the lock leaves nothing behind.
    rightClick(m_poWindow, poToolBar);
    EXPECT_EQ(oWatch.takeShown(), oBefore) << "after the flash";
}

// The lock gives the focus back to the widget that had it, or, where that
// one can no longer take it, to a widget of the window's focus chain; it
// does not leave the window without a focus widget.
TEST_F(MainWindowTest, TheFocusComesBackWhenTheWindowIsReleased)
{
    build();
    m_poWindow->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_poWindow));
    QLineEdit* poEdit = child<QLineEdit>("lineEditFileName");
    poEdit->setFocus();
    {
        const NPexo::CFlashInputLock oLock(m_poWindow);
        // Passes for another widget as well as for none; what counts is that the edit has lost the
        // focus.
        EXPECT_NE(m_poWindow->focusWidget(), poEdit) << "held: no widget of the window keeps it";
    }
    EXPECT_EQ(m_poWindow->focusWidget(), poEdit);

    poEdit->setFocus();
    {
        const NPexo::CFlashInputLock oLock(m_poWindow);
        // Hidden while the lock holds, so on release the edit can no longer take the focus and
        // another widget has to be found.
        poEdit->hide();
    }
    QWidget* poFocus = m_poWindow->focusWidget();
    ASSERT_NE(poFocus, nullptr);
    EXPECT_NE(poFocus, poEdit);
    // A hidden or disabled widget would leave the keyboard without effect, so having some focus
    // widget is not enough.
    EXPECT_TRUE(poFocus->isVisible() && poFocus->isEnabled()) << poFocus->objectName().toStdString();
}

// The quit runs last in these two: after it, nested event loops return at once.
TEST_F(MainWindowTest, QuitActionEndsTheEventLoop)
{
    store("ResetDelay", 250);
    build();
    m_poWindow->show();
    // Changed after construction, so the 4000 expected at the end can only come from the spin box.
    child<QSpinBox>("spinBoxTimeToWaitForPexo")->setValue(4000);
    // Delayed until exec() is running. Triggered directly, the quit would come before the loop it
    // should end.
    QTimer::singleShot(0, action("&Quit"), &QAction::trigger);
    EXPECT_EQ(qApp->exec(), 0);
    EXPECT_TRUE(thread()->isFinished());
    EXPECT_EQ(CGlobal::instance()->resetDelay(), 1000);
    EXPECT_EQ(CGlobal::instance()->timeToWaitForPexo(), 4000);
}

TEST_F(MainWindowTest, ClosingTheWindowRunsTheQuitSequence)
{
    build();
    m_poWindow->show();
    child<QSpinBox>("spinBoxTimeToWaitBeforePexo")->setValue(4500);
    // Queued for the same reason as in the test before, but through the window's close and not
    // through the action.
    QTimer::singleShot(0, m_poWindow, &QWidget::close);
    EXPECT_EQ(qApp->exec(), 0);
    EXPECT_FALSE(m_poWindow->isVisible());
    // By default Qt ends exec() when the last window closes, so its return alone proves little.
    // The finished thread and the saved 4500 show that the quit sequence ran.
    EXPECT_TRUE(thread()->isFinished());
    EXPECT_EQ(CGlobal::instance()->timeToWaitBeforePexo(), 4500);
}

// Does without the fixture: the thread is not started, so there is nothing to quit and the window
// can live on the stack.
TEST(BareMainWindowTest, TheOneArgumentConstructorBuildsNothing)
{
    // The literal 0 selects another constructor than the nullptr in build(), which sets up the
    // widgets and starts the thread. Writing nullptr here would test the wrong one.
    CPexoMainWindow oWindow(0);
    EXPECT_EQ(oWindow.centralWidget(), nullptr);
    EXPECT_TRUE(oWindow.findChildren<QAction*>().isEmpty());
    EXPECT_TRUE(oWindow.windowTitle().isEmpty());
    EXPECT_FALSE(thread()->isRunning());
}

} // namespace
