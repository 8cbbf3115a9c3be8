/*
 * Holds the installed driver in a function-local static and creates the simulator on first use
 * when nothing is installed.
 */
#include "netmaster/hardware/DioDriver.h"
#include "netmaster/hardware/SimDioDriver.h"

namespace {
std::shared_ptr<DioDriver>& Installed()
{
    static std::shared_ptr<DioDriver> driver;
    return driver;
}
} // namespace

DioDriver& CurrentDioDriver()
{
    if (!Installed())
        Installed() = std::make_shared<SimDioDriver>();
    return *Installed();
}

void SetDioDriver(std::shared_ptr<DioDriver> driver)
{
    Installed() = std::move(driver);
}
