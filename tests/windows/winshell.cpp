// What Windows' shell and Apps & features read of an installed program, for
// the installer's test, through Windows' own calls; prints UTF-8, one
// "key=value" a line:
//
//   winshell link FILE.lnk         target=, folder=, arguments= of a shortcut (IShellLinkW)
//   winshell start FILE.lnk        runs the shortcut's target with its arguments in its folder, as the
//                                  Start menu does, and ends with its exit status
//   winshell association .EXT      progid=, icon=, command= of the user's registration (HKCU\Software\Classes)
//   winshell open .EXT FILE        runs that command with %1 replaced by FILE in FILE's folder, as the shell
//                                  does, and ends with its exit status
//   winshell products UPGRADECODE  product=, name=, version= of each product installed with that upgrade code
//   winshell browse FILE           stands in for a browser: does nothing
//
// Exit status 1 when the thing asked for is not there, 2 on wrong usage.
#include <windows.h>
#include <msi.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstdio>
#include <string>

namespace {

void print(const char *key, const std::wstring &value)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, value.c_str(), int(value.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, value.c_str(), int(value.size()), bytes.data(), size, nullptr, nullptr);
    std::printf("%s=%s\n", key, bytes.c_str());
}

struct Shortcut {
    std::wstring target, folder, arguments;
};

bool readShortcut(const wchar_t *file, Shortcut &shortcut)
{
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
        return false;
    IShellLinkW *shellLink = nullptr;
    IPersistFile *persist = nullptr;
    bool read = false;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void **>(&shellLink)))
        && SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&persist)))
        && SUCCEEDED(persist->Load(file, STGM_READ))) {
        wchar_t text[MAX_PATH * 4];
        const auto take = [&](HRESULT result, std::wstring &into) {
            into = SUCCEEDED(result) ? text : L"";
            text[0] = 0;
        };
        text[0] = 0;
        take(shellLink->GetPath(text, MAX_PATH * 4, nullptr, SLGP_RAWPATH), shortcut.target);
        take(shellLink->GetWorkingDirectory(text, MAX_PATH * 4), shortcut.folder);
        take(shellLink->GetArguments(text, MAX_PATH * 4), shortcut.arguments);
        read = true;
    }
    if (persist)
        persist->Release();
    if (shellLink)
        shellLink->Release();
    CoUninitialize();
    return read;
}

int link(const wchar_t *file)
{
    Shortcut shortcut;
    if (!readShortcut(file, shortcut))
        return 1;
    print("target", shortcut.target);
    print("folder", shortcut.folder);
    print("arguments", shortcut.arguments);
    return 0;
}

// Runs a command line in a folder with this program's standard handles, and
// waits for it.
int run(std::wstring command, const std::wstring &folder)
{
    print("running", command);
    std::fflush(stdout);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &process)) {
        std::fprintf(stderr, "winshell: could not start the command (error %lu)\n", GetLastError());
        return 1;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return int(status);
}

int start(const wchar_t *file)
{
    Shortcut shortcut;
    if (!readShortcut(file, shortcut))
        return 1;
    std::wstring command = L"\"" + shortcut.target + L"\"";
    if (!shortcut.arguments.empty())
        command += L" " + shortcut.arguments;
    return run(command, shortcut.folder);
}

// The default value of a key of the user's own classes.
bool userClass(const std::wstring &key, std::wstring &value)
{
    const std::wstring path = L"Software\\Classes\\" + key;
    DWORD size = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, path.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, nullptr, &size) != ERROR_SUCCESS)
        return false;
    value.assign(size / sizeof(wchar_t), L'\0');
    if (RegGetValueW(HKEY_CURRENT_USER, path.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, value.data(), &size)
        != ERROR_SUCCESS)
        return false;
    value.resize(wcslen(value.c_str()));
    return true;
}

bool association(const wchar_t *extension, std::wstring &progId, std::wstring &icon, std::wstring &command)
{
    return userClass(extension, progId) && !progId.empty() && userClass(progId + L"\\DefaultIcon", icon)
           && userClass(progId + L"\\shell\\open\\command", command);
}

int showAssociation(const wchar_t *extension)
{
    std::wstring progId, icon, command;
    if (!association(extension, progId, icon, command))
        return 1;
    print("progid", progId);
    print("icon", icon);
    print("command", command);
    return 0;
}

int open(const wchar_t *extension, const wchar_t *file)
{
    std::wstring progId, icon, command;
    if (!association(extension, progId, icon, command))
        return 1;
    const std::wstring path = file;
    for (size_t at; (at = command.find(L"%1")) != std::wstring::npos;)
        command.replace(at, 2, path);
    return run(command, path.substr(0, path.find_last_of(L'\\')));
}

std::wstring productInfo(const wchar_t *product, LPCWSTR property)
{
    wchar_t value[512] = {};
    DWORD size = 512;
    return MsiGetProductInfoW(product, property, value, &size) == ERROR_SUCCESS ? std::wstring(value) : L"";
}

int products(const wchar_t *upgradeCode)
{
    int found = 0;
    wchar_t product[39];
    for (DWORD i = 0; MsiEnumRelatedProductsW(upgradeCode, 0, i, product) == ERROR_SUCCESS; ++i, ++found) {
        print("product", product);
        print("name", productInfo(product, L"InstalledProductName"));
        print("version", productInfo(product, L"VersionString"));
    }
    return found ? 0 : 1;
}

} // namespace

int main()
{
    int count = 0;
    wchar_t **args = CommandLineToArgvW(GetCommandLineW(), &count);
    const std::wstring verb = count > 1 ? args[1] : L"";
    if (verb == L"link" && count == 3)
        return link(args[2]);
    if (verb == L"start" && count == 3)
        return start(args[2]);
    if (verb == L"association" && count == 3)
        return showAssociation(args[2]);
    if (verb == L"open" && count == 4)
        return open(args[2], args[3]);
    if (verb == L"products" && count == 3)
        return products(args[2]);
    if (verb == L"browse" && count == 3)
        return 0;
    std::fprintf(stderr, "usage: winshell link FILE.lnk | start FILE.lnk | association .EXT | open .EXT FILE | products UPGRADECODE | browse FILE\n");
    return 2;
}
