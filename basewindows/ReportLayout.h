// The one mapping between the shared page-layout record (RptInfoEx, what the
// shell keeps in "WageRep.ini" and the page-setup dialog edits) and the report
// renderer's PageLayout. Both directions copy every field as it is, so a layout
// read and written back is unchanged; fallbacks for empty font names or sizes
// are the renderer's (plat::ReportFont::toQFont).
#pragma once

#include "KeskarExport.h"

#include "Report.h"
#include "interfaces/SharedTypes.h"

#include <QFont>

class IMainForm;

namespace keskar {

KESKAR_EXPORT plat::ReportFont toReportFont(const TFontRec &f);
KESKAR_EXPORT TFontRec fromReportFont(const plat::ReportFont &f);
KESKAR_EXPORT plat::PageLayout toPageLayout(const RptInfoEx &r);
KESKAR_EXPORT RptInfoEx fromPageLayout(const plat::PageLayout &l);
// The report's page layout as the shell keeps it; the defaults without a shell
// or when the shell has none to give.
KESKAR_EXPORT plat::PageLayout loadPageLayout(IMainForm *main, const QString &report);
// A font record as a Qt font (face, size, style bits 1 bold, 2 italic, 4 underline, 8 strike-out).
KESKAR_EXPORT QFont toQFont(const TFontRec &f);
// A Qt font back into a record; charset and colour are kept from `keep`.
KESKAR_EXPORT TFontRec fromQFont(const QFont &q, const TFontRec &keep);

} // namespace keskar
