/*
 * Setup writes every global the hardware code reads here (the card table, the callback, both
 * drivers, the clock and the report store), and teardown clears the same globals again. As a
 * result, one test's simulated devices and recorded calls cannot reach the next.
 */
#pragma once
// Shared fixture of the hardware tests: a fresh card table, fresh simulated
// drivers and no callback for every test.

#include "netmaster/hardware/DioDriver.h"
#include "netmaster/hardware/Hardware3_FN.h"
#include "netmaster/hardware/HardwareClock.h"
#include "netmaster/hardware/HardwareReports.h"
#include "netmaster/hardware/JoystickDriver.h"
#include "netmaster/hardware/SimDioDriver.h"
#include "netmaster/hardware/SimJoystickDriver.h"

#include <gtest/gtest.h>
#include <memory>

class HardwareTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gHWCards = {};
        gHWCallback = nullptr;
        dio = std::make_shared<SimDioDriver>();
        joystick = std::make_shared<SimJoystickDriver>();
        SetDioDriver(dio);
        SetJoystickDriver(joystick);
        SetHardwareClock({});
        HardwareReportsReset();
    }
    void TearDown() override
    {
        gHWCallback = nullptr;
        SetDioDriver(nullptr);
        SetJoystickDriver(nullptr);
        SetHardwareClock({});
        gHWCards = {};
    }

    // Held as the simulated types so tests can script devices and read their calls; a test that
    // replaces one must pass it to the setter again.
    std::shared_ptr<SimDioDriver> dio;
    std::shared_ptr<SimJoystickDriver> joystick;
};
