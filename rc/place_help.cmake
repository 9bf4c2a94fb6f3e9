# Copies the built help collections into the rc tree as
# pexo_<version>_<lang>.qhc (each beside its pexo_<lang>.qch, which the
# collection names relatively) and removes collections of other versions.
file(READ ${VERSION_FILE} version)
file(MAKE_DIRECTORY ${HELP_DIR})
foreach(lang IN LISTS LANGUAGES)
  file(GLOB stale ${HELP_DIR}/pexo_*_${lang}.qhc)
  list(REMOVE_ITEM stale ${HELP_DIR}/pexo_${version}_${lang}.qhc)
  if(stale)
    file(REMOVE ${stale})
  endif()
  file(COPY_FILE ${WORK_DIR}/help-${lang}/pexo_${lang}.qch ${HELP_DIR}/pexo_${lang}.qch ONLY_IF_DIFFERENT)
  file(COPY_FILE ${WORK_DIR}/help-${lang}/pexo_${lang}.qhc ${HELP_DIR}/pexo_${version}_${lang}.qhc
    ONLY_IF_DIFFERENT)
endforeach()
