/*
 * Reads the ports from Windows: device properties through the setup API, I/O ranges through the
 * configuration manager, and the SERIALCOMM values from the registry. SetupApiRecords holds one
 * device list and a current device; NextDevice moves that device on, and the other methods query
 * whichever it has reached. A value that is missing, of another type or too long for its buffer
 * comes back as nothing, so one odd device does not stop the listing. ListSetupApiPorts joins both
 * sources and leaves the choice of ports to ListWindowsPorts.
 */
#include "windows_port_list.h"

// clang-format off
#include <windows.h>
#include <cfgmgr32.h>
#include <setupapi.h>
// clang-format on

#include <vector>

namespace ports {

namespace {

// GUID_DEVCLASS_PORTS: serial and parallel ports.
const GUID PortsClass = {
    0x4d36e978, 0xe325, 0x11ce, {0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03, 0x18}};

// Owns the device list and releases it on destruction, hence no copies. It serves a single pass,
// as the index never goes back to the start.
class SetupApiRecords : public PortsClassRecords {
public:
    SetupApiRecords()
        : devices_(::SetupDiGetClassDevsW(&PortsClass, nullptr, nullptr, DIGCF_PRESENT)) {}
    SetupApiRecords(const SetupApiRecords&) = delete;
    SetupApiRecords& operator=(const SetupApiRecords&) = delete;
    ~SetupApiRecords() override {
        if (devices_ != INVALID_HANDLE_VALUE) {
            ::SetupDiDestroyDeviceInfoList(devices_);
        }
    }

    bool NextDevice() override {
        // A list that could not be obtained reads as one without devices.
        if (devices_ == INVALID_HANDLE_VALUE) {
            return false;
        }
        device_ = {};
        // The setup API requires the structure's size to be set before the call.
        device_.cbSize = sizeof(device_);
        return ::SetupDiEnumDeviceInfo(devices_, index_++, &device_) != FALSE;
    }

    std::optional<std::wstring> PortName() override {
        const HKEY key = ::SetupDiOpenDevRegKey(devices_, &device_, DICS_FLAG_GLOBAL, 0, DIREG_DEV,
                                                KEY_QUERY_VALUE);
        // This call reports failure with INVALID_HANDLE_VALUE, not with a null key.
        if (key == INVALID_HANDLE_VALUE) {
            return std::nullopt;
        }
        wchar_t name[64] = {};
        DWORD type = 0;
        // The size is in bytes and holds back one character. The registry need not store a
        // terminator, and the zeroed last element then ends the string, so up to 63 characters
        // fit.
        DWORD size = sizeof(name) - sizeof(wchar_t);
        const LONG result = ::RegQueryValueExW(key, L"PortName", nullptr, &type,
                                               reinterpret_cast<BYTE*>(name), &size);
        ::RegCloseKey(key);
        if (result != ERROR_SUCCESS || type != REG_SZ) {
            return std::nullopt;
        }
        return std::wstring(name);
    }

    std::optional<std::wstring> Service() override { return TextProperty(SPDRP_SERVICE); }
    std::optional<std::wstring> Enumerator() override {
        return TextProperty(SPDRP_ENUMERATOR_NAME);
    }

    std::optional<unsigned long> LatencyTimer() override {
        const HKEY key = ::SetupDiOpenDevRegKey(devices_, &device_, DICS_FLAG_GLOBAL, 0, DIREG_DEV,
                                                KEY_QUERY_VALUE);
        if (key == INVALID_HANDLE_VALUE) {
            return std::nullopt;
        }
        DWORD value = 0;
        DWORD type = 0;
        DWORD size = sizeof(value);
        const LONG result = ::RegQueryValueExW(key, L"LatencyTimer", nullptr, &type,
                                               reinterpret_cast<BYTE*>(&value), &size);
        ::RegCloseKey(key);
        if (result != ERROR_SUCCESS || type != REG_DWORD) {
            return std::nullopt;
        }
        return value;
    }

    std::vector<IoRange> AllocatedIoRanges() override {
        std::vector<IoRange> ranges;
        LOG_CONF configuration = 0;
        // Asks for the configuration allocated to the device at present. A device without one
        // yields no ranges, which makes ListWindowsPorts leave out a parallel port.
        if (::CM_Get_First_Log_Conf(&configuration, device_.DevInst, ALLOC_LOG_CONF) !=
            CR_SUCCESS) {
            return ranges;
        }
        RES_DES descriptor = 0;
        CONFIGRET found = ::CM_Get_Next_Res_Des(&descriptor, configuration, ResType_IO, nullptr, 0);
        while (found == CR_SUCCESS) {
            ULONG size = 0;
            // The size is checked first because the data is read as an IO_DES below; a shorter
            // descriptor is passed over and the walk goes on.
            if (::CM_Get_Res_Des_Data_Size(&size, descriptor, 0) == CR_SUCCESS &&
                size >= sizeof(IO_DES)) {
                std::vector<char> data(size);
                if (::CM_Get_Res_Des_Data(descriptor, data.data(), size, 0) == CR_SUCCESS) {
                    const auto* io = reinterpret_cast<const IO_DES*>(data.data());
                    ranges.push_back({io->IOD_Alloc_Base, io->IOD_Alloc_End});
                }
            }
            // The next descriptor is looked up from the current one, so the current handle can be
            // freed only afterwards. After the last, the lookup fails and the loop ends with no
            // descriptor left to free.
            RES_DES next = 0;
            found = ::CM_Get_Next_Res_Des(&next, descriptor, ResType_IO, nullptr, 0);
            ::CM_Free_Res_Des_Handle(descriptor);
            descriptor = next;
        }
        ::CM_Free_Log_Conf_Handle(configuration);
        return ranges;
    }

private:
    // Reads a string property of the current device, up to 255 characters, with the last element
    // kept zero as the terminator.
    std::optional<std::wstring> TextProperty(DWORD property) {
        wchar_t text[256] = {};
        DWORD type = 0;
        if (!::SetupDiGetDeviceRegistryPropertyW(devices_, &device_, property, &type,
                                                 reinterpret_cast<BYTE*>(text),
                                                 sizeof(text) - sizeof(wchar_t), nullptr) ||
            type != REG_SZ) {
            return std::nullopt;
        }
        return std::wstring(text);
    }

    HDEVINFO devices_;
    SP_DEVINFO_DATA device_{};
    DWORD index_ = 0;
};

// Each value of SERIALCOMM that is a name; none where the key is missing, as with no serial
// port at all.
std::vector<SerialCommEntry> SerialCommEntries() {
    std::vector<SerialCommEntry> entries;
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_QUERY_VALUE,
                        &key) != ERROR_SUCCESS) {
        return entries;
    }
    for (DWORD index = 0;; ++index) {
        wchar_t device[256] = {};
        wchar_t name[64] = {};
        // Counted in characters, while the size of the data below is in bytes. The call overwrites
        // both, so they are set anew for each value.
        DWORD deviceSize = sizeof(device) / sizeof(device[0]);
        DWORD type = 0;
        DWORD size = sizeof(name) - sizeof(wchar_t);
        const LONG result = ::RegEnumValueW(key, index, device, &deviceSize, nullptr, &type,
                                            reinterpret_cast<BYTE*>(name), &size);
        if (result == ERROR_NO_MORE_ITEMS) {
            break;
        }
        // A value that is too long or not a string is skipped, and the enumeration continues with
        // the next index.
        if (result == ERROR_SUCCESS && type == REG_SZ) {
            entries.push_back({device, name});
        }
    }
    ::RegCloseKey(key);
    return entries;
}

} // namespace

std::vector<ListedPort> ListSetupApiPorts() {
    SetupApiRecords records;
    return ListWindowsPorts(records, SerialCommEntries());
}

} // namespace ports
