// The module file: loading it makes every window known by class name; a window made
// from its class answers its dialog interface.
#include "Fixture.h"
#include "interfaces/ClassRegistry.h"
#include "interfaces/PickerIntf.h"

#include <QLibrary>

#ifdef ORMALT_MODULE_PATH
// Every window class the module must register; each one is looked up by name once the library has
// loaded.
TEST(OrmaltModule, RegistersEveryWindowClassWhileLoaded)
{
    const QStringList classes{"TFmSelectGoodsinfo", "TFmSelectDepartInfo", "TFmSelectMainkindsInfo", "TFmSelectContract",
                              "TFmSelectCar",       "TFmSelectCarType",    "TFmSelectCustomer",      "TFmSelectiande",
                              "TFmSelectEmp",       "TFmSelectProvBill",   "TFmQryGoodsinoutEx",     "TFmExpress",
                              "TFmSelectDate",      "TFmSetColor",         "TFmSelectPicture"};
    QLibrary lib(QStringLiteral(ORMALT_MODULE_PATH));
    ASSERT_TRUE(lib.load()) << lib.errorString().toStdString();
    for (const QString &c : classes)
        EXPECT_NE(ClassRegistry::Find(c), nullptr) << c.toStdString();
    // The all-lowercase name still finds the department picker, so the lookup ignores case; the
    // instance is made with no parent and deleted by hand below.
    QWidget *w = ClassRegistry::Find(QStringLiteral("tfmselectdepartinfo"))->createInstance(nullptr);
    ASSERT_NE(w, nullptr);
    ISelectDepart *dept = nullptr;
    // The window made from the registered class must answer the department-picker interface and
    // fill the pointer.
    EXPECT_TRUE(Supports(w, dept));
    EXPECT_NE(dept, nullptr);
    delete w;
    // Unloading must remove the registrations again: a lookup afterwards finds nothing.
    lib.unload();
    EXPECT_EQ(ClassRegistry::Find(QStringLiteral("TFmSelectGoodsinfo")), nullptr);
}
#endif
