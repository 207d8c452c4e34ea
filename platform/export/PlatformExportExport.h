/*
 * Symbol visibility macro: exports when building the library, imports otherwise.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(PLATFORMEXPORT_LIBRARY)
#define PLATFORMEXPORT_EXPORT Q_DECL_EXPORT
#else
#define PLATFORMEXPORT_EXPORT Q_DECL_IMPORT
#endif
