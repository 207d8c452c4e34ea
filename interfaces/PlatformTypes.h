// Forward declarations of the platform classes that interface methods pass by pointer.
// Interface headers include only this, so that they do not pull in the widget, data-set
// or connection headers; the code that calls or implements a method includes what it uses.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

class QObject;
class QWidget;
class QIODevice;

namespace plat {
class Variant;
class ClientDataSet;    // data sets of every kind in method signatures
class ServerConnection; // the shell's connection to the application server
class Form;             // module and dialog windows (a QWidget)
class DataGrid;         // data-aware grid
class GridPrinter;      // grid printer
} // namespace plat

class TExprParser; // formula parser and evaluator
class TExprNodes;  // a parsed formula
class TCardMgr;    // member-card manager

using TDataSetList = QList<plat::ClientDataSet *>; // "array of data sets" arguments
using TGridList = QList<plat::DataGrid *>;         // "array of grids" arguments

// Windows colour value: low three bytes red, green, blue, or a system-colour code with
// the high byte 0xFF. Kept signed, as the settings files store it.
using TColor = std::int32_t;

// Days since 1899-12-30, time of day as the fraction.
using TDateTime = double;

// A registered window class (ClassRegistry.h).
struct ComponentClass;
using TComponentClass = const ComponentClass *;
