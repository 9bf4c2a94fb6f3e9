/*
 * Fills the generated form with the version and revision that CGlobal holds and with fixed contact
 * texts, once, at construction.
 */
#include "pexo/window/about_dialog.h"

#include "pexo/base/pexo_global.h"
#include "pexo/window/images.h"

namespace NPexo
{

CAboutDialog::CAboutDialog(QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    // Comes before setupUi so that the form can find its images in the registered resources.
    ensureImageResources();
    setupUi(this);
    labelVersion->setText(tr("Version: %1").arg(CGlobal::instance()->version()));
    labelRevision->setText(tr("Revision: %1").arg(CGlobal::instance()->revision()));
    labelContact->setText(tr("QUILMORAN Engine Controls GmbH\n\nMusterstrasse 12\n12345 Beispielstadt\n\nGermany"));
    labelWebsite->setText(tr("<a href=\"https://www.quilmoran.example\">www.quilmoran.example</a>"));
    labelEMail->setText(tr("support@quilmoran.example"));
}

CAboutDialog::~CAboutDialog() = default;

} // namespace NPexo
