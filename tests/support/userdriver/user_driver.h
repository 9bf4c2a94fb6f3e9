#pragma once

#include <QFile>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "dialogdriver/dialog_driver.h"

namespace NTestSupport {

// a_poRoot itself or its child named a_oObjectName; null when there is none
// (or no root).
QWidget* findWidget(QWidget* a_poRoot, const QString& a_oObjectName);
// What the widget shows: a label's, an edit's or a button's text, a combo
// box's current text, a spin box's value, else the window title.
QString widgetText(QWidget* a_poWidget);

// A user for whole-program runs. It answers boxes and dialogs through a
// CDialogDriver and, once the program's main window is up and no modal
// widget is, acts on the main window: reads and clicks widgets by object
// name, triggers actions by text, closes the window. Everything it sees is
// recorded, in memory and, when a record file is given, one line each,
// written at once (a run may end in abort()).
//
// Script, one step per line ("#" starts a comment line):
//   modal <action>[ ; <action> ...]   the next new modal widget
//   window <action>[ ; <action> ...]  the main window, after every modal step
//                                     written before this line was taken
// Modal actions: click <StandardButton name, e.g. Ok, Abort, Cancel>,
//   text <button text>, type <objectName> <text>, set <objectName> <text>
//   (QLineEdit::setText, also on hidden edits), press <objectName> (a
//   button), escape, accept, reject, read <objectName>.
// Window actions: read <objectName>, press <objectName>, trigger <action
//   text>, grab <file> (a PNG picture of the window), close.
// Record lines (tab-separated, "\n" and "\t" in texts escaped):
//   modal <class> <objectName> <title> <text> <informativeText> <icon> <buttons|...>
//   read <objectName> <class> <text> <enabled 0/1> <visible 0/1>
// An unknown step or action is recorded as "error <line>"; a window action
// that fails also closes the main window, so that the run ends.
class CUserDriver : public QObject
{
    Q_OBJECT
public:
    explicit CUserDriver(const QString& a_oScript, const QString& a_oRecordPath = QString(),
                         QObject* a_poParent = nullptr);
    ~CUserDriver() override;

    void start(int a_iIntervalMs = 10);

    const QStringList& records() const { return m_oRecords; }
    CDialogDriver& dialogDriver() { return m_oDialogs; }
    // True when every step has been taken.
    bool finished() const;

    // Builds a driver when the next (or the current) application object is
    // constructed, through Qt's start-up routine hook. The driver lives until
    // the application object is destroyed. For in-process runs of the
    // program's entry function.
    static void installAtStartup(const QString& a_oScript, const QString& a_oRecordPath);
    // The driver built by installAtStartup, or null.
    static CUserDriver* installed();

    // Escapes tabs, line feeds and backslashes for one record field.
    static QString field(const QString& a_oText);

private:
    struct CWindowStep
    {
        QStringList m_oActions;
        int m_iModalStepsBefore = 0;
    };

    void parse(const QString& a_oScript);
    CDialogDriver::TAction modalAction(const QString& a_oAction, bool* a_pbKnown);
    void record(const QString& a_oLine);
    void recordModal(QWidget* a_poWidget);
    void recordRead(QWidget* a_poRoot, const QString& a_oObjectName);
    void poll();
    void runWindowAction(QWidget* a_poWindow, const QString& a_oAction);
    // Records a window action that could not be done and closes the window.
    void recordError(QWidget* a_poWindow, const QString& a_oAction);

    CDialogDriver m_oDialogs;
    QTimer m_oTimer;
    QList<CWindowStep> m_oWindowSteps;
    int m_iModalSteps = 0;
    QStringList m_oRecords;
    QFile m_oRecordFile;
};

} // namespace NTestSupport
