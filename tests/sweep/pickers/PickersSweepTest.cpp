// The sweep over the pickers and small dialogs the common functions run for every window (the
// boxes' "…" buttons open them): each opened from the customer list, as a box of it would.
#include "SweepFixture.h"

#include "BaseFm.h"

#include "interfaces/MainIntf.h"

using namespace sweep;

namespace {

// Gives the window's common functions only when the window is a TBaseFm; for any other window it
// gives null, and the opener then does nothing.
ICommonFunction *common(QWidget *w)
{
    auto *window = qobject_cast<TBaseFm *>(w);
    return window ? window->CommonFunction() : nullptr;
}

// Each opener pairs a caption with a call that shows one picker or small dialog through the common
// functions. The values the picker hands back are dropped: only the dialog's opening matters to
// the sweep.
QList<WindowExtras::Opener> pickers()
{
    // Turns a call on the common functions into a call on the window, so every opener below shares
    // the same lookup and null check.
    const auto run = [](std::function<void(ICommonFunction *)> call) {
        return [call](QWidget *w) {
            if (ICommonFunction *cf = common(w))
                call(cf);
        };
    };
    QList<WindowExtras::Opener> out;
    out << WindowExtras::Opener{QStringLiteral("选择客户"), run([](ICommonFunction *cf) {
                                     // Locals receive the chosen customer's values by reference
                                     // and go out of scope unread.
                                     QString no, name;
                                     cf->SelectCustomer(no, name);
                                 }), QString()};
    out << WindowExtras::Opener{QStringLiteral("选择合同"), run([](ICommonFunction *cf) {
                                     QString a, b, c, d, e;
                                     // The six numbers start at zero so the call never reads an
                                     // unset value; like the texts, they are discarded.
                                     double n[6] = {};
                                     cf->SelectContract(a, b, c, d, e, n[0], n[1], n[2], n[3], n[4], n[5]);
                                 }), QString()};
    out << WindowExtras::Opener{QStringLiteral("选择泵车"), run([](ICommonFunction *cf) {
                                     // Eight texts receive the chosen truck's values.
                                     QString a, b, c, d, e, f, g, h;
                                     cf->selectcar(a, b, c, d, e, f, g, h);
                                 }), QString()};
    out << WindowExtras::Opener{QStringLiteral("选择员工"), run([](ICommonFunction *cf) {
                                     QString a, b, c;
                                     cf->selectEmp(a, b, c);
                                 }), QString()};
    out << WindowExtras::Opener{QStringLiteral("选择部门"), run([](ICommonFunction *cf) {
                                     QString a, b;
                                     cf->SelectDepartInfo(a, b);
                                 }), QString()};
    out << WindowExtras::Opener{QStringLiteral("选择物品分类"), run([](ICommonFunction *cf) {
                                     QString a, b;
                                     cf->SelectMainKinds(a, b);
                                 }), QString()};
    out << WindowExtras::Opener{QStringLiteral("选择物品"), run([](ICommonFunction *cf) {
                                     QString a, b, c, d, e;
                                     cf->SelectGoodsinfo(a, b, c, d, e, QString());
                                 }), QString()};
    out << WindowExtras::Opener{QStringLiteral("选择供应商"), run([](ICommonFunction *cf) {
                                     QString a, b;
                                     cf->SelectProvInfo(a, b);
                                 }), QString()};
    out << WindowExtras::Opener{QStringLiteral("选择收支类别"), run([](ICommonFunction *cf) {
                                     QString a, b;
                                     int t = 0;
                                     cf->SelectIande(a, b, t);
                                 }), QString()};
    out << WindowExtras::Opener{QStringLiteral("选择泵车类型"), run([](ICommonFunction *cf) {
                                     QString a;
                                     cf->selectCarType(a);
                                 }), QString()};
    out << WindowExtras::Opener{QStringLiteral("选择采购单"), run([](ICommonFunction *cf) {
                                     QString a, b, c, d, e;
                                     bool all = false;
                                     // The detail data set pointer and the items list are
                                     // out-parameters here, starting empty.
                                     plat::ClientDataSet *detail = nullptr;
                                     QStringList items;
                                     double qty = 0;
                                     cf->selectProvBill(a, b, c, d, e, all, detail, items, qty);
                                 }), QString()};
    out << WindowExtras::Opener{QStringLiteral("选择日期"), run([](ICommonFunction *cf) {
                                     // The date starts on a fixed day, so the picker shows the
                                     // same day on every run.
                                     TDateTime d = 45000; // a day of 2023
                                     cf->SelectDate(d, QStringLiteral("日期"), true);
                                 }), QString()};
    // This is the only opener whose third field is not empty: it names the class of the window the
    // movement query opens, TFmQryGoodsinoutEx.
    out << WindowExtras::Opener{QStringLiteral("物品进出明细"), run([](ICommonFunction *cf) { cf->QryGoodsinout(QStringLiteral("000001"), QStringLiteral("002")); }),
                                QStringLiteral("TFmQryGoodsinoutEx")};
    return out;
}

} // namespace

TEST_F(SweepFixture, Pickers)
{
    // Every picker is opened from the customer list, as one of its boxes would open it. The final
    // argument is empty.
    sweepOpenedFrom(QStringLiteral("TFmCustomer"), pickers(), {});
}
