/*
 * Lets the user pick an access level by radio button and applies it on OK. The constructor starts
 * from the current level, each button switched on updates m_eSelectedAccessLevel and the password
 * field, and OK checks the password for that member before setting the level.
 */
#include "pexo/window/change_access_level_dialog.h"

#include <QMessageBox>
#include <QRadioButton>

namespace NPexo
{

CChangeAccessLevelDialog::CChangeAccessLevelDialog(QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint),
      m_eSelectedAccessLevel(CAccessLevel::instance()->accessLevel())
{
    setupUi(this);
    // Hidden buttons still take part below: a hidden one is checked when it stands for the current
    // level.
    radioButtonReadOnly->hide();
    radioButtonService->hide();
    radioButtonAdvancedService->hide();
    groupBox_2->hide();
    radioButtonFactory->hide();
    radioButtonDevelopment->hide();

    const QList<QPair<QRadioButton*, CAccessLevel::EAccessLevel>> oButtons = {
        {radioButtonReadOnly, CAccessLevel::E_ACCESSLEVEL_READ_ONLY},
        {radioButtonCustomer, CAccessLevel::E_ACCESSLEVEL_CUSTOMER},
        {radioButtonService, CAccessLevel::E_ACCESSLEVEL_SERVICE},
        {radioButtonAdvancedService, CAccessLevel::E_ACCESSLEVEL_ADV_SERVICE},
        {radioButtonFactory, CAccessLevel::E_ACCESSLEVEL_FACTORY},
        {radioButtonDevelopment, CAccessLevel::E_ACCESSLEVEL_DEVELOPMENT},
    };
    for (const auto& roButton : oButtons)
        roButton.first->setChecked(roButton.second == m_eSelectedAccessLevel);
    // The current level's button is disabled, so only a different level can be clicked.
    for (const auto& roButton : oButtons)
        roButton.first->setEnabled(roButton.second != m_eSelectedAccessLevel);
    lineEditPassword->setEnabled(!CAccessLevel::instance()->password(m_eSelectedAccessLevel).isEmpty());

    // Made after the initial check state, so that state calls no slot.
    for (const auto& roButton : oButtons)
        connect(roButton.first, SIGNAL(toggled(bool)), this, SLOT(onRadioButtonToggled(bool)));
    // OK goes to the slot and not straight to accept(), so the password check decides how the
    // dialog closes.
    connect(buttonBox, SIGNAL(accepted()), this, SLOT(onButtonBoxAccepted()));
    // Runs after the hiding, so the size fits what is still shown.
    adjustSize();
}

CChangeAccessLevelDialog::~CChangeAccessLevelDialog() = default;

// The buttons are tested in a fixed order, so Customer wins if more than one is checked.
CAccessLevel::EAccessLevel CChangeAccessLevelDialog::selectedAccessLevel() const
{
    if (radioButtonCustomer->isChecked())
        return CAccessLevel::E_ACCESSLEVEL_CUSTOMER;
    if (radioButtonService->isChecked())
        return CAccessLevel::E_ACCESSLEVEL_SERVICE;
    if (radioButtonAdvancedService->isChecked())
        return CAccessLevel::E_ACCESSLEVEL_ADV_SERVICE;
    // Factory and Development select READ ONLY: the dialog cannot grant them.
    return CAccessLevel::E_ACCESSLEVEL_READ_ONLY;
}

void CChangeAccessLevelDialog::updatePasswordField()
{
    lineEditPassword->setEnabled(!CAccessLevel::instance()->password(m_eSelectedAccessLevel).isEmpty());
}

void CChangeAccessLevelDialog::onRadioButtonToggled(bool a_bChecked)
{
    // Switching buttons also emits toggled(false) for the one going off; only the one going on
    // counts.
    if (!a_bChecked)
        return;
    // Must be stored first, because updatePasswordField reads this member.
    m_eSelectedAccessLevel = selectedAccessLevel();
    updatePasswordField();
}

// Without any click the member still holds the level from construction, so OK checks and sets that
// one. A level whose stored password is empty is set without a check.
void CChangeAccessLevelDialog::onButtonBoxAccepted()
{
    CAccessLevel* poAccessLevel = CAccessLevel::instance();
    const bool bHasPassword = !poAccessLevel->password(m_eSelectedAccessLevel).isEmpty();
    // The stored password is a hash: only checkPassword can compare with it.
    if (bHasPassword && !poAccessLevel->checkPassword(m_eSelectedAccessLevel, lineEditPassword->text())) {
        QMessageBox::critical(this, tr("Incorrect Password"),
                              tr("You didn't enter the correct password for the chosen access level. Thus the "
                                 "access level remains unchanged."),
                              QMessageBox::Ok, QMessageBox::NoButton);
        // Closes the dialog, so another try means opening it again.
        reject();
        return;
    }
    // Set before accept(), so the new level is in force when the caller sees the dialog accepted.
    poAccessLevel->setAccessLevel(m_eSelectedAccessLevel);
    accept();
}

} // namespace NPexo
