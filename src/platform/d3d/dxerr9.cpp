// The result-code table behind the failed-call reports.
#include "platform/dxerr9.h"

#include <cstdio>

#include "platform/d3d9.h"
#include "platform/d3dx9.h"

namespace {

// Both texts are string literals, so callers may keep the pointers and must not free them.
struct ResultText {
    HRESULT code;
    const char* name;
    const char* description;
};

// Searched from the top, and the first equal code wins. Where two names share a value, as S_OK and
// D3D_OK share 0, the row placed first decides which name is reported. A code without a row gets
// the fallback texts of the two functions below.
const ResultText kResults[] = {
    {D3D_OK, "D3D_OK", "No error occurred."},
    {S_FALSE, "S_FALSE", "The call succeeded but did nothing."},
    {D3DOK_NOAUTOGEN, "D3DOK_NOAUTOGEN", "The format is supported, but mip levels are not generated for it."},
    {E_NOTIMPL, "E_NOTIMPL", "The call is not implemented."},
    {E_FAIL, "E_FAIL", "An undetermined error occurred."},
    {E_OUTOFMEMORY, "E_OUTOFMEMORY", "There is not enough memory to complete the call."},
    {E_INVALIDARG, "E_INVALIDARG", "An argument of the call is not valid."},
    {D3DERR_WRONGTEXTUREFORMAT, "D3DERR_WRONGTEXTUREFORMAT", "The pixel format of the texture surface is not valid."},
    {D3DERR_UNSUPPORTEDCOLOROPERATION, "D3DERR_UNSUPPORTEDCOLOROPERATION",
     "The device does not support a colour blending operation that was asked for."},
    {D3DERR_UNSUPPORTEDCOLORARG, "D3DERR_UNSUPPORTEDCOLORARG",
     "The device does not support a colour argument that was asked for."},
    {D3DERR_UNSUPPORTEDALPHAOPERATION, "D3DERR_UNSUPPORTEDALPHAOPERATION",
     "The device does not support an alpha blending operation that was asked for."},
    {D3DERR_UNSUPPORTEDALPHAARG, "D3DERR_UNSUPPORTEDALPHAARG",
     "The device does not support an alpha argument that was asked for."},
    {D3DERR_TOOMANYOPERATIONS, "D3DERR_TOOMANYOPERATIONS",
     "The texture stages ask for more operations than the device can do in one pass."},
    {D3DERR_CONFLICTINGTEXTUREFILTER, "D3DERR_CONFLICTINGTEXTUREFILTER",
     "The current texture filters cannot be used together."},
    {D3DERR_UNSUPPORTEDFACTORVALUE, "D3DERR_UNSUPPORTEDFACTORVALUE", "The device does not support the factor value."},
    {D3DERR_CONFLICTINGRENDERSTATE, "D3DERR_CONFLICTINGRENDERSTATE",
     "The current render states cannot be used together."},
    {D3DERR_UNSUPPORTEDTEXTUREFILTER, "D3DERR_UNSUPPORTEDTEXTUREFILTER",
     "The device does not support the texture filter that was asked for."},
    {D3DERR_CONFLICTINGTEXTUREPALETTE, "D3DERR_CONFLICTINGTEXTUREPALETTE",
     "The current textures cannot be used together."},
    {D3DERR_DRIVERINTERNALERROR, "D3DERR_DRIVERINTERNALERROR",
     "The driver met an internal error; the application should close."},
    {D3DERR_NOTFOUND, "D3DERR_NOTFOUND", "The item that was asked for was not found."},
    {D3DERR_MOREDATA, "D3DERR_MOREDATA", "There is more data than the buffer that was given can hold."},
    {D3DERR_DEVICELOST, "D3DERR_DEVICELOST", "The device has been lost and cannot be reset yet."},
    {D3DERR_DEVICENOTRESET, "D3DERR_DEVICENOTRESET", "The device has been lost and can now be reset."},
    {D3DERR_NOTAVAILABLE, "D3DERR_NOTAVAILABLE", "The device does not offer what was asked for."},
    {D3DERR_OUTOFVIDEOMEMORY, "D3DERR_OUTOFVIDEOMEMORY", "There is not enough display memory for the call."},
    {D3DERR_INVALIDDEVICE, "D3DERR_INVALIDDEVICE", "The device type that was asked for is not valid."},
    {D3DERR_INVALIDCALL, "D3DERR_INVALIDCALL",
     "The call is not valid: an argument may be wrong or the object is in the wrong state for it."},
    {D3DERR_DRIVERINVALIDCALL, "D3DERR_DRIVERINVALIDCALL", "The driver refused the call."},
    {D3DERR_WASSTILLDRAWING, "D3DERR_WASSTILLDRAWING", "The device is still drawing with the resource."},
    {D3DXERR_INVALIDDATA, "D3DXERR_INVALIDDATA", "The data is not valid."},
};

}  // namespace

// Walks the table in order and never returns null, so the result can go straight into a format
// string.
const char* DXGetErrorString9(HRESULT result) {
    for (const ResultText& row : kResults)
        if (row.code == result) return row.name;
    // The number itself is not given here; DXGetErrorDescription9 puts it into its text.
    return "Unknown";
}

// Gives the table's lasting text for a known code. For an unknown one it writes the number into a
// buffer, so that the report still shows which code came back.
const char* DXGetErrorDescription9(HRESULT result) {
    for (const ResultText& row : kResults)
        if (row.code == result) return row.description;
    // Each thread has its own buffer, so threads do not overwrite each other's text. The next
    // unknown code on the same thread does, so a caller that keeps the text must copy it. The
    // longest text takes 31 bytes with its final zero.
    static thread_local char text[48];
    // HRESULT is signed, and %X expects an unsigned value. Eight digits keep the usual form, such
    // as 0x80070005.
    snprintf(text, sizeof text, "Unknown result code 0x%08X", (unsigned)result);
    return text;
}
