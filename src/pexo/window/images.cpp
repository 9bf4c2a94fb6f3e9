#include "pexo/window/images.h"

#include <QtGlobal>

// Q_INIT_RESOURCE declares the resource's function in the enclosing
// namespace, so this must stay outside any namespace.
static bool initImages()
{
    Q_INIT_RESOURCE(pexo_images);
    return true;
}

namespace NPexo
{

void ensureImageResources()
{
    static const bool s_bDone = initImages();
    (void)s_bDone;
}

} // namespace NPexo
