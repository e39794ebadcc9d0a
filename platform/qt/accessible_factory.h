// Gives the widgets of our own (the result list, the status strip, the prompt's answer field)
// the accessible interfaces that assistive technology reads them through. Installed once; Qt
// asks it only while some assistive technology is active.
#pragma once

namespace halvory::qt {

void InstallAccessibleFactory();

}  // namespace halvory::qt
