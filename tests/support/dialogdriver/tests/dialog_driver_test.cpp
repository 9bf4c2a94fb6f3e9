/*
 * Checks that scripted steps answer modal widgets while the test itself is blocked in exec(). Each
 * test queues its steps and starts the driver before it opens the first dialog, because exec()
 * returns only after something has ended the dialog. The dialog results show that the steps
 * reached the right widget, and the driver's records show what was seen and in which order.
 */
#include "dialogdriver/dialog_driver.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QTest>
#include <QVBoxLayout>
#include <QIntValidator>

#include <gtest/gtest.h>

using NTestSupport::CDialogDriver;

namespace {

// A dialog with a validated edit and an Ok/Cancel button box, as the
// program's own PIN and settings dialogs are built.
class CEditDialog : public QDialog
{
public:
    CEditDialog()
    {
        auto* poLayout = new QVBoxLayout(this);
        m_poEdit = new QLineEdit(this);
        m_poEdit->setObjectName("lineEditValue");
        // Once 123 stands in the edit, a further digit 4 would give 1234, which is above 999, so
        // the line edit drops that key.
        m_poEdit->setValidator(new QIntValidator(0, 999, m_poEdit));
        poLayout->addWidget(m_poEdit);
        auto* poButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        // The button box only emits signals; without these two connections Ok and Cancel would
        // leave exec() running.
        connect(poButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(poButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        poLayout->addWidget(poButtons);
        setWindowTitle("Edit");
    }
    QLineEdit* m_poEdit;
};

} // namespace

TEST(DialogDriver, AnswersBoxesInScriptOrderAndRecordsThem)
{
    CDialogDriver oDriver;
    oDriver.thenClick(QMessageBox::No).thenClick(QMessageBox::Yes);
    oDriver.start();

    const int iFirst = QMessageBox::question(nullptr, "Notice", "First?", QMessageBox::Yes | QMessageBox::No,
                                             QMessageBox::No);
    QMessageBox oBox(QMessageBox::Critical, "Error", "Second", QMessageBox::Yes | QMessageBox::No);
    oBox.setInformativeText("details");
    const int iSecond = oBox.exec();

    EXPECT_EQ(iFirst, QMessageBox::No);
    EXPECT_EQ(iSecond, QMessageBox::Yes);
    // An ASSERT, since the indexed reads below need both records to exist.
    ASSERT_EQ(oDriver.records().size(), 2);
    EXPECT_EQ(oDriver.records()[0].m_oTitle, "Notice");
    EXPECT_EQ(oDriver.records()[0].m_oText, "First?");
    EXPECT_EQ(oDriver.records()[1].m_oInformativeText, "details");
    EXPECT_EQ(oDriver.records()[1].m_iIcon, int(QMessageBox::Critical));
    EXPECT_EQ(oDriver.records()[1].m_oButtons, (QStringList{"Yes", "No"}));
    EXPECT_EQ(oDriver.pendingSteps(), 0);
}

TEST(DialogDriver, TypesThroughTheValidatorAndAccepts)
{
    CDialogDriver oDriver;
    oDriver.then({CDialogDriver::type("lineEditValue", "12a34"), CDialogDriver::accept()});
    oDriver.start();

    CEditDialog oDialog;
    EXPECT_EQ(oDialog.exec(), int(QDialog::Accepted));
    EXPECT_EQ(oDialog.m_poEdit->text(), "123"); // the validator refused 'a' and the fourth digit
}

TEST(DialogDriver, EscapeRejectsAndABoxOpenedFromADialogIsHandledInside)
{
    CDialogDriver oDriver;
    oDriver.thenAccept().thenClick(QMessageBox::Ok).thenEscape();
    oDriver.start();

    CEditDialog oDialog;
    // The box runs its own event loop inside the accepted signal, so the first exec() cannot
    // return until the second step has pressed Ok.
    QObject::connect(&oDialog, &QDialog::accepted, [] { QMessageBox::information(nullptr, "Information", "Saved"); });
    EXPECT_EQ(oDialog.exec(), int(QDialog::Accepted));
    CEditDialog oSecond;
    EXPECT_EQ(oSecond.exec(), int(QDialog::Rejected));
    ASSERT_EQ(oDriver.records().size(), 3);
    EXPECT_EQ(oDriver.records()[1].m_oText, "Saved");
}

TEST(DialogDriver, LeavesProgressDialogsAloneUnlessTheStepCancelsAtALabel)
{
    CDialogDriver oDriver;
    oDriver.thenCancelProgress(CDialogDriver::labelContains("3 seconds"));
    oDriver.start();

    QProgressDialog oProgress("Resetting in 5 seconds", "Cancel", 0, 100);
    oProgress.setWindowModality(Qt::ApplicationModal);
    oProgress.setMinimumDuration(0);
    oProgress.show();
    // Each label stays up for 40 ms, several polls of the driver's 10 ms timer, and qWait() runs
    // the event loop that the timer needs.
    for (int iLeft = 5; iLeft > 0 && !oProgress.wasCanceled(); --iLeft) {
        oProgress.setLabelText(QString("Resetting in %1 seconds").arg(iLeft));
        QTest::qWait(40);
    }
    EXPECT_TRUE(oProgress.wasCanceled());
    ASSERT_EQ(oDriver.progressRecords().size(), 1);
    // The first pass sets the constructor's text again, which is recorded once; the cancel at 3
    // ends the loop before 2 and 1 are shown.
    EXPECT_EQ(oDriver.progressRecords()[0].m_oLabels,
              (QStringList{"Resetting in 5 seconds", "Resetting in 4 seconds", "Resetting in 3 seconds"}));
}
