#pragma once
// The Advantech digital I/O driver as the hardware lines use it. Each call
// returns 0 on success, else the driver's error code (GetErrorMessage gives
// its text). Handles are the driver's; 0 is never a valid open handle.
// Calls come on the user-interface thread only.

#include <QString>
#include <array>
#include <cstdint>
#include <memory>

// What the hardware lines read of a device's features.
struct DioFeatures
{
    int32_t DriverVersion = 0;
    QString DriverName;
    int16_t BoardID = 0;
    int16_t MaxDIChannels = 0; // digital input channels
    int16_t MaxDOChannels = 0; // digital output channels
};

// Board ids whose lines come from the port configuration (DioGetConfig)
// rather than the channel counts, and whose output ports follow the inputs.
inline bool DioBoardUsesPortConfig(int16_t boardId)
{
    return boardId == 6 || boardId == 8 || boardId == 9 || boardId == 39;
}

class DioDriver
{
public:
    virtual ~DioDriver() = default;

    // Non-zero when the driver library itself cannot be reached (the error
    // number of that failure); no device call is then made.
    virtual int32_t LoadError() const { return 0; }

    virtual int32_t DeviceOpen(int32_t DeviceNumber, int32_t& Handle) = 0;
    virtual int32_t DeviceGetFeatures(int32_t Handle, DioFeatures& Features) = 0;
    // Port codes of ports 0 to 9: 0 input, 1 output, 2 none, 3 and 4 half and half.
    virtual int32_t DioGetConfig(int32_t Handle, std::array<int16_t, 10>& PortCodes) = 0;
    virtual int32_t DioGetCurrentDOByte(int32_t Handle, int16_t Port, int16_t& Value) = 0;
    virtual int32_t DioReadPortByte(int32_t Handle, int16_t Port, int16_t& Value) = 0;
    virtual int32_t DioWritePortByte(int32_t Handle, int16_t Port, int16_t Mask, int16_t State) = 0;
    // Sets Handle to 0 on success.
    virtual int32_t DeviceClose(int32_t& Handle) = 0;
    // The message for an error code, at most 80 characters.
    virtual QString GetErrorMessage(int32_t ErrorCode) = 0;
};

// The driver the hardware lines use; a simulator with no devices until a
// real driver or a test installs another. Not thread-safe.
DioDriver& CurrentDioDriver();
// Installs a driver (null restores the default simulator).
void SetDioDriver(std::shared_ptr<DioDriver> driver);
