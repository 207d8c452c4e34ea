// Symbol visibility of libKeskar (the base windows).
#pragma once
#include <QtCore/qglobal.h>

#if defined(KESKAR_LIBRARY)
#  define KESKAR_EXPORT Q_DECL_EXPORT
#else
#  define KESKAR_EXPORT Q_DECL_IMPORT
#endif
