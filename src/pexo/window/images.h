#ifndef QFT_PEXO_WINDOW_IMAGES_H
#define QFT_PEXO_WINDOW_IMAGES_H

namespace NPexo
{

// Makes ":/PEXO-icon" and the ":/images/..." pictures available. They are
// compiled into this static library, whose resource object the linker keeps
// only when something calls this. Cheap after the first call.
void ensureImageResources();

} // namespace NPexo

#endif
