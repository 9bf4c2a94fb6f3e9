// The user driver against a small window of its own: window steps wait for
// the modal steps written before them, actions find widgets by object name,
// and a failing window action ends the run.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "userdriver/user_driver.h"

namespace {

// The window under test: its one action opens a modal dialog, and the text of an accepted dialog
// ends up in the label, where a later window step can read it.
class CWindow : public QMainWindow
{
public:
    CWindow()
    {
        auto* poLabel = new QLabel("ready", this);
        poLabel->setObjectName("labelState");
        setCentralWidget(poLabel);
        auto* poAsk = new QAction("&Ask", this);
        addAction(poAsk);
        connect(poAsk, &QAction::triggered, this, [this, poLabel]() {
            QDialog oDialog(this);
            oDialog.setObjectName("dialogName");
            auto* poEdit = new QLineEdit(&oDialog);
            poEdit->setObjectName("lineEditName");
            // Hidden, so the script has to fill it with "set", and the read inside the dialog
            // records 0 in its visible field.
            poEdit->hide();
            auto* poButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &oDialog);
            poButtons->button(QDialogButtonBox::Ok)->setObjectName("okButton");
            connect(poButtons, &QDialogButtonBox::accepted, &oDialog, &QDialog::accept);
            connect(poButtons, &QDialogButtonBox::rejected, &oDialog, &QDialog::reject);
            auto* poLayout = new QVBoxLayout(&oDialog);
            poLayout->addWidget(poEdit);
            poLayout->addWidget(poButtons);
            if (oDialog.exec() == QDialog::Accepted)
                poLabel->setText(poEdit->text());
        });
    }
};

// Spins the event loop for at most 500 waits of 10 ms, about 5 s. finished() alone is not enough
// to stop on: the driver takes the last step off its queue before that step's posted actions, such
// as close, have run. The result leaves visibility out, so the tests check it themselves.
bool runUntil(const NTestSupport::CUserDriver& a_roDriver, const QWidget& a_roWindow)
{
    for (int i = 0; i < 500 && (!a_roDriver.finished() || a_roWindow.isVisible()); ++i)
        QTest::qWait(10);
    return a_roDriver.finished();
}

TEST(UserDriverTest, WindowStepsFollowTheModalStepsBeforeThem)
{
    CWindow oWindow;
    NTestSupport::CUserDriver oDriver("# a box first, then the window\n"
                                      "modal text OK\n"
                                      "window read labelState ; trigger Ask\n"
                                      "modal set lineEditName Ada ; read lineEditName ; press okButton\n"
                                      "window read labelState ; close\n");
    oDriver.start();
    // Blocks in its own event loop until the driver's first modal step clicks OK; the main window
    // is not shown yet, so no window step can run in between.
    QMessageBox::information(nullptr, "Notice", "Before the window", QMessageBox::Ok);
    oWindow.show();
    ASSERT_TRUE(runUntil(oDriver, oWindow));
    // The dialog's read ends in 1 and 0: enabled but hidden. The last read shows Ada because
    // okButton accepted the dialog and the action copied the edit's text into the label.
    EXPECT_EQ(oDriver.records(),
              QStringList({"modal\tQMessageBox\t\tNotice\tBefore the window\t\t1\tOK",
                           "read\tlabelState\tQLabel\tready\t1\t1",
                           "modal\tQDialog\tdialogName\t\t\t\t0\tOK|Cancel",
                           "read\tlineEditName\tQLineEdit\tAda\t1\t0",
                           "read\tlabelState\tQLabel\tAda\t1\t1"}));
    EXPECT_FALSE(oWindow.isVisible());
}

TEST(UserDriverTest, AFailingWindowActionIsRecordedAndEndsTheRun)
{
    CWindow oWindow;
    NTestSupport::CUserDriver oDriver("jump now\nwindow trigger Nothing\nwindow read labelState\n");
    oDriver.start();
    oWindow.show();
    ASSERT_TRUE(runUntil(oDriver, oWindow));
    // "jump" is an unknown step, recorded while the constructor parses, and the run goes on.
    // "trigger Nothing" fails at run time and drops the steps still queued, so the read leaves no
    // record.
    EXPECT_EQ(oDriver.records(), QStringList({"error\tjump now", "error\ttrigger Nothing"}));
    EXPECT_FALSE(oWindow.isVisible());
}

TEST(UserDriverTest, FieldsEscapeTabsAndLineFeeds)
{
    EXPECT_EQ(NTestSupport::CUserDriver::field("a\tb\nc\\d"), "a\\tb\\nc\\\\d");
}

} // namespace
