// The shared page layout record (RptInfoEx) as the report engine's layout, and
// font records as Qt fonts.
#pragma once

#include "KeskarExport.h"

#include "Report.h"
#include "interfaces/SharedTypes.h"

#include <QFont>

namespace keskar {

KESKAR_EXPORT plat::ReportFont toReportFont(const TFontRec &f);
KESKAR_EXPORT plat::PageLayout toPageLayout(const RptInfoEx &r);
// A font record as a Qt font (face, size, style bits 1 bold, 2 italic, 4 underline, 8 strike-out).
KESKAR_EXPORT QFont toQFont(const TFontRec &f);
// A Qt font back into a record; charset and colour are kept from `keep`.
KESKAR_EXPORT TFontRec fromQFont(const QFont &q, const TFontRec &keep);

} // namespace keskar
