// A value the user typed that a field cannot take (letters in a quantity, a day that does not
// exist). Its text names the field by the caption the user sees; the program shows it as a
// plain message, never as a program fault, and does not log it.
#pragma once

#include "ClientDataSet.h"

namespace plat {

class PLATFORM_EXPORT InputError : public DataSetError
{
public:
    using DataSetError::DataSetError;
};

} // namespace plat
