// Records and enumerations that more than one deliverable reads or writes: the logon
// record, the colour theme, print schemes and layouts, edit modes and small shared types.
// Field order is declaration order of the shared contract; field names keep their
// historical spellings (`bootom`, `BPictureExpland`) because files and callers use them.
#pragma once

#include "PlatformTypes.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

// The record of the logged-on user and the company settings. The shell allocates one
// per run, zeroed; the logon dialog and the settings load fill it.
struct LogonInfo
{
    QString AccName;
    QString ConnStr;
    QString DbServer;
    QString DbLogonName;
    QString DbPasswd;
    QString UserId;
    QString UserName;
    QString Passwd; // enciphered with the operator-password key
    QString DeptId;
    QString DeptName;
    int Language = 0; // 2052, 1028, 1033; 0 reads as Simplified Chinese
    QString CodeNo;
    QString cCmpName;
    QString AreaName;
    QString Address;
    QString PostCode;
    QString Tel;
    QString Fax;
    QString Web;
    QString LinkMan;
    QString EMail;
    QString Tel2;
    QString AccNam;
    QString AccNo;
    TDateTime SysDate = 0;
    bool bStart = false;
    int PriceMode = 0; // 0 oldest layer first, 1 newest layer first, 2 any priced layer
    bool bCkAcc = false;
    QString ckAcclst; // ";"-separated department ids when bCkAcc is false
    TDateTime chkoutDate = 0;
    int pointlen = 0;
    TDateTime StartDate = 0;
    QString AmtDispFormat;
    double FlRat = 0;
    QString SvrHost;
    QString ClientIP;
    QString HostName;
};
using PLogonInfo = LogonInfo *;

// The colour theme read from "ThemeConfig.ini"; starts zeroed.
struct Theme
{
    TColor FormColor = 0;
    TColor GridTitleColor = 0;
    TColor GridColor1 = 0;
    TColor GridColor2 = 0;
    TColor MenuColor = 0;
    TColor MenuIconColor = 0;
    TColor MenuFontColor = 0;
    TColor UCanEditFontColor = 0;
    TColor CanEditFontColor = 0;
    bool BModalForm = false;
    bool BMaxForm = false;
    bool BUseSysMenuColor = false;
    bool bLineShow = false;
    TColor lineShowColor = 0;
    bool BShowNav = false;
    bool BShowToolBar = false;
    bool BPictureTrans = false;
    bool BPictureExpland = false;
    QString PictureName;
    QString ImeName;
};
using PTheme = Theme *;

// A font description inside a print layout.
struct TFontRec
{
    std::uint8_t fCharset = 0;
    TColor fColor = 0;
    int fSize = 0;
    QString fName;
    int fStyle = 0; // the font style set, one bit per style
};

// One named grid-print scheme of a report.
struct RptInfo
{
    int left = 0;
    int right = 0;
    int top = 0;
    int bootom = 0;
    QString hText;
    QString FText;
    QString phleft;
    QString phcenter;
    QString phright;
    QString pfleft;
    QString pfcenter;
    QString pfright;
    QString printFont;
    bool Pghoptmalcolwidths = false;
    bool pghrowautostretch = false;
    bool pghfitGridtopagewidth = false;
    bool pghFitingbyColWidth = false;
    bool pghColor = false;
};

// The page layout of a report.
struct RptInfoEx
{
    QString PrintName;
    int PaperSize = 0;
    int PaperWidth = 0;
    int PaperHeight = 0;
    bool bStretch = false;
    int iMarleft = 0;
    int iMarTop = 0;
    int iMarRight = 0;
    int iMarBottom = 0;
    int iOrient = 0;
    double iTitleHeight = 0;
    double iRowHeight = 0;
    TFontRec fTitleFont;
    TFontRec fRowFont;
    int aTitleAlign = 0;
    int aRowAlign = 0;
    double iGztHeight = 0;
    double iGztspace = 0;
    bool ckGztSign = false;
    bool ckGztDate = false;
    bool ckHline = false;
    bool ckZline = false;
    QString Mtlefttext;
    QString Mtcentertext;
    QString Mtrighttext;
    QString Mflefttext;
    QString Mfcentertext;
    QString Mfrighttext;
    TFontRec fmtleftfont;
    TFontRec fmtcenterfont;
    TFontRec fmtrightfont;
    TFontRec fmfleftfont;
    TFontRec fmfcenterfont;
    TFontRec fmfrightfont;
    int amtAlignleft = 0;
    int amtAligncenter = 0;
    int amtAlignright = 0;
    int amfAlignleft = 0;
    int amfAligncenter = 0;
    int amfAlignright = 0;
    double immHeight = 0;
    double iMjHeight = 0;
    TFontRec fMMFont;
    TFontRec fMjFont;
    int aMMAlign = 0;
    int aMjAlign = 0;
};

// The program-wide edit mode.
enum TEditModes : std::uint8_t {
    EmModify = 0, // a record is being edited
    EmInsert = 1, // a record is being inserted
    EmPost = 2,   // posting allowed
    EmBrowse = 3, // idle
};
using TArrayModes = QList<TEditModes>;

// The bits of a user's rights on one module (UserPriv.Popedom). An action or a check names
// the bits it needs; every one of them must be held.
enum TUserRight : int {
    RightRun = 1,
    RightNew = 2,
    RightEdit = 4,
    RightDelete = 8,
    RightQuery = 16,
    RightPrint = 32,
    RightReportDesign = 64,
    RightExport = 128,
    RightLayout = 256,
    RightAudit = 512,
    RightUnAudit = 1024, // with RightQuery and RightDelete: the unaudit action
    RightPrivileged = 4096,
};

// Language of a weekday name.
enum cType : std::uint8_t {
    cEnglish = 0,
    cChinese = 1,
    cBoth = 2,
};

// Kind of stock bill whose detail prices are compared with stock.
enum TBillType : std::uint8_t {
    tbStockout = 0,
    tbStockMove = 1,
    tbStockCheck = 2,
    tbStockin = 3,
    tbStockQum = 4,
};

using TArrayString = QStringList;

// What a grid footer cell shows.
enum TFooterValueType : std::uint8_t {
    FooterNone = 0,
    FooterSum = 1,
    FooterCount = 3,
    FooterStaticText = 5,
};
using TArrayFooterValueType = QList<TFooterValueType>;

// Amount display formats indexed by the number of decimals 0..4.
inline constexpr std::array<const char *, 5> AmtFormat = {
    "###,###,###",
    "###,###,###0.0",
    "###,###,###0.00",
    "###,###,###0.000",
    "###,###,###0.0000",
};

static_assert(sizeof(TEditModes) == 1 && EmModify == 0 && EmInsert == 1 && EmPost == 2 && EmBrowse == 3);
static_assert(sizeof(cType) == 1 && cEnglish == 0 && cChinese == 1 && cBoth == 2);
static_assert(sizeof(TBillType) == 1 && tbStockout == 0 && tbStockMove == 1 && tbStockCheck == 2
              && tbStockin == 3 && tbStockQum == 4);
static_assert(FooterSum == 1 && FooterCount == 3 && FooterStaticText == 5);
