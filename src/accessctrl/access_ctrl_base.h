#ifndef QFT_ACCESSCTRL_ACCESS_CTRL_BASE_H
#define QFT_ACCESSCTRL_ACCESS_CTRL_BASE_H

#include "accesshandler/pin_level.h"
#include "ui_access_ctrl_dialog.h"

#include <QDialog>
#include <QMap>
#include <QString>
#include <QValidator>

namespace NAccessHandler
{
class CAccessHandler;
}

namespace NAccessCtrl
{

// The abstract modal PIN dialog behind the login dialog and the PIN
// operation dialogs. Its form has a PIN-level row and three PIN rows, all
// hidden at first; a derived dialog shows the rows it needs and implements
// OK and Cancel.
//
// Construction reads the device's PIN level and that level's PIN length
// through the access handler. When both reads succeed the combo box offers
// Operator, Service and Master (selected: the device's level when it is one
// of them) and the PIN edits take that many digits, in password echo;
// otherwise the combo box stays empty and the edits keep the form's
// settings. The form's own connections close the dialog on OK and Cancel
// before onButtonBoxAccepted and onButtonBoxRejected run.
//
// Created on the stack by its opener and run with exec(); GUI thread only.
class CAccessCtrlBase : public QDialog, public Ui::CAccessCtrlDialog
{
    Q_OBJECT
public:
    // A combo-box entry.
    class CPinLevel
    {
    public:
        CPinLevel();
        CPinLevel(const QString& a_roName, int a_iLevel);
        CPinLevel(const CPinLevel& a_roOther) = default;
        CPinLevel& operator=(const CPinLevel& a_roOther) = default;
        virtual ~CPinLevel() = default;

        const QString& getName() const { return m_oName; }
        int getLevel() const { return m_iLevel; }

    private:
        QString m_oName;
        int m_iLevel;
    };

    // The validator of the PIN edits: decimal digits up to the maximum
    // length. Acceptable only with the cursor at the maximum length and the
    // whole text made of ASCII digits; Intermediate while the character
    // before the cursor is a digit.
    class CPasswordValidator : public QValidator
    {
    public:
        explicit CPasswordValidator(QObject* a_poParent);
        void setMaxLength(int a_iMaxLength) { m_iMaxLength = a_iMaxLength; }
        State validate(QString& a_roInput, int& a_riPos) const override;

    private:
        int m_iMaxLength;
    };

    ~CAccessCtrlBase() override;

    void hidePinLevel();
    void showPinLevel();
    void hideCurrentPin();
    void showCurrentPin();
    void hideNewPin();
    void showNewPin();
    void hideConfirmPin();
    void showConfirmPin();

    // Selects the entry of a_ePinLevel and makes it the dialog's level (a
    // level the combo box does not offer changes neither), then shows the
    // level row. Does not read the PIN length.
    void showPinLevelRequest(NAccessHandler::EPinLevel a_ePinLevel);

    // ((length & 0xF) << 28) | ((level & 0xF) << 24) | (PIN & 0xFFFFFF),
    // from the dialog's length, level and PIN, or the one given instead.
    NAccessHandler::TPinWord getPinWord() const;
    NAccessHandler::TPinWord getPinWord(int a_iPin) const;
    NAccessHandler::TPinWord getPinWord(NAccessHandler::EPinLevel a_ePinLevel) const;

protected:
    explicit CAccessCtrlBase(QWidget* a_poParent);

    // Both always true.
    bool initPinLevelComboBox();
    bool setupPinEdits();

protected slots:
    // Makes the entry's level the dialog's level and reads its PIN length;
    // "Pin level change failed" when there is no entry or the read fails.
    virtual void onPinLevelChanged(int a_iIndex);
    virtual void onButtonBoxAccepted() = 0;
    virtual void onButtonBoxRejected() = 0;

protected:
    // Reads into m_ePinLevel as the handler's call leaves it.
    bool readPinLevel();
    void showPinLevelChangeFailed();

    NAccessHandler::CAccessHandler* m_poAccessHandler;
    NAccessHandler::EPinLevel m_ePinLevel;
    quint8 m_ui8PinLength;
    qint32 m_iPin;
    quint32 m_ui32LeadingWord;
    QMap<int, CPinLevel> m_oPinLevelMap;
    CPasswordValidator* m_poValidator;
};

} // namespace NAccessCtrl

#endif
