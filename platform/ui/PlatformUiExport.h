// Symbol visibility of libplatformui.
#pragma once
#include <QtCore/qglobal.h>

#if defined(PLATFORMUI_LIBRARY)
#  define PLATFORMUI_EXPORT Q_DECL_EXPORT
#else
#  define PLATFORMUI_EXPORT Q_DECL_IMPORT
#endif
