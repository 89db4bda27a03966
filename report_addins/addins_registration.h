#pragma once
// Start-up and exit of the add-in modules. Each module has its own register function; these two
// run them in one fixed order, which is also the order of the add-ins on the designer's object
// palette, and end them in the reverse order. Call jqRegisterAddIns before the first report is
// read or the designer opens.
namespace quarnel {

void jqRegisterAddIns();
void jqUnRegisterAddIns();

}  // namespace quarnel
