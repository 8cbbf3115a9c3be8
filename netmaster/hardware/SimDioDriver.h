#pragma once
// A simulated Advantech driver: devices with chosen features and port codes,
// port bytes held in memory, and chosen failure codes for each call.

#include "netmaster/hardware/DioDriver.h"

#include <QString>
#include <map>
#include <vector>

class SimDioDriver : public DioDriver
{
public:
    struct Device
    {
        DioFeatures Features;
        std::array<int16_t, 10> PortCodes{};
        std::array<int16_t, 16> InputBytes{};
        std::array<int16_t, 16> OutputBytes{};
        // Codes the calls return (0 = success).
        int32_t OpenCode = 0;
        int32_t FeaturesCode = 0;
        int32_t ConfigCode = 0;
        int32_t CloseCode = 0;
        int32_t ReadCode = 0;
        int32_t WriteCode = 0;
    };

    // Code DeviceOpen returns for a device number that was never added.
    static constexpr int32_t kNoSuchDevice = 4122;

    void AddDevice(int32_t DeviceNumber, const Device& device) { m_Devices[DeviceNumber] = device; }
    Device* FindDevice(int32_t DeviceNumber);
    void SetLoadError(int32_t error) { m_LoadError = error; }
    void SetErrorMessage(int32_t code, const QString& text) { m_Messages[code] = text; }

    // Every call made, in order, as "Open 3", "Features", "GetConfig", "Close" ...
    std::vector<QString> Calls;
    int OpenHandles() const { return static_cast<int>(m_Open.size()); }

    int32_t LoadError() const override { return m_LoadError; }
    int32_t DeviceOpen(int32_t DeviceNumber, int32_t& Handle) override;
    int32_t DeviceGetFeatures(int32_t Handle, DioFeatures& Features) override;
    int32_t DioGetConfig(int32_t Handle, std::array<int16_t, 10>& PortCodes) override;
    int32_t DioGetCurrentDOByte(int32_t Handle, int16_t Port, int16_t& Value) override;
    int32_t DioReadPortByte(int32_t Handle, int16_t Port, int16_t& Value) override;
    int32_t DioWritePortByte(int32_t Handle, int16_t Port, int16_t Mask, int16_t State) override;
    int32_t DeviceClose(int32_t& Handle) override;
    QString GetErrorMessage(int32_t ErrorCode) override;

private:
    Device* DeviceOfHandle(int32_t Handle);

    std::map<int32_t, Device> m_Devices;
    std::map<int32_t, int32_t> m_Open; // handle -> device number
    std::map<int32_t, QString> m_Messages;
    int32_t m_NextHandle = 1000;
    int32_t m_LoadError = 0;
};
