// PNG in and out of memory with the Windows Imaging Component.
#include "platform/png_codec.h"

#include <windows.h>

#include <wincodec.h>

#include <string>

namespace platform {

namespace {

// Releases a COM interface at the end of a scope.
template <typename T>
struct Com {
    // Null until a creating call fills it in. Each holder owns one reference, so don't copy a Com:
    // both copies would release the same one.
    T* p = nullptr;
    ~Com() {
        if (p) p->Release();
    }
    // Lets a Com be passed as the out parameter of a creating call. It doesn't release a pointer
    // already held, so use it only while p is null.
    T** operator&() { return &p; }
    T* operator->() const { return p; }
};

// The static is set up once, on the first call, even with several threads calling. A failed
// creation leaves null, and later calls return that same null without another try.
IWICImagingFactory* Factory() {
    static IWICImagingFactory* factory = [] {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        IWICImagingFactory* made = nullptr;
        CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&made));
        return made;
    }();
    return factory;
}

// The first frame of a PNG held in memory: the PNG decoder only, so that a
// picture of another format is not taken for one. The stream reads the
// caller's bytes in place.
struct PngFrame {
    // Members are destroyed in reverse order: the frame goes first, then the decoder, then the
    // stream they read from.
    Com<IWICStream> stream;
    Com<IWICBitmapDecoder> decoder;
    Com<IWICBitmapFrameDecode> frame;
};

// The caller must keep png alive and unchanged for as long as frame is in use. Each step runs only
// if the one before succeeded, so the result is that of the first failure.
HRESULT OpenPngFrame(const std::vector<uint8_t>& png, PngFrame& frame) {
    // COM is initialised per thread, while Factory() does it only on the thread that makes the
    // factory.
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    IWICImagingFactory* factory = Factory();
    if (!factory) return E_NOINTERFACE;
    // The stream takes a 32-bit length; the cast below would cut a larger size short.
    if (png.size() > 0xFFFFFFFFu) return E_INVALIDARG;
    HRESULT result = factory->CreateStream(&frame.stream);
    if (SUCCEEDED(result))
        result = frame.stream->InitializeFromMemory(const_cast<BYTE*>(png.data()), static_cast<DWORD>(png.size()));
    if (SUCCEEDED(result)) result = factory->CreateDecoder(GUID_ContainerFormatPng, nullptr, &frame.decoder);
    if (SUCCEEDED(result)) result = frame.decoder->Initialize(frame.stream.p, WICDecodeMetadataCacheOnDemand);
    if (SUCCEEDED(result)) result = frame.decoder->GetFrame(0, &frame.frame);
    return result;
}

// E_INVALIDARG in "PNG decoding" reads "PNG decoding failed (0x80070057)".
std::string Failure(const char* step, HRESULT result) {
    char text[96];
    std::snprintf(text, sizeof text, "%s failed (0x%08lx)", step, static_cast<unsigned long>(result));
    return text;
}

}  // namespace

// Fills out only on success and error only on failure.
bool EncodePngBytes(const core::RgbImage& image, std::vector<uint8_t>& out, std::string& error) {
    // COM objects belong to the thread that uses them: the writer threads
    // each make their own.
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    IWICImagingFactory* factory = Factory();
    if (!factory) {
        error = "the imaging component is not available";
        return false;
    }
    Com<IStream> stream;
    Com<IWICBitmapEncoder> encoder;
    Com<IWICBitmapFrameEncode> frame;
    // TRUE makes the stream own its memory block and free it on its last release, so the bytes are
    // copied out before this function returns.
    HRESULT result = CreateStreamOnHGlobal(nullptr, TRUE, &stream);
    if (SUCCEEDED(result)) result = factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder);
    if (SUCCEEDED(result)) result = encoder->Initialize(stream.p, WICBitmapEncoderNoCache);
    if (SUCCEEDED(result)) result = encoder->CreateNewFrame(&frame, nullptr);
    if (SUCCEEDED(result)) result = frame->Initialize(nullptr);
    if (SUCCEEDED(result)) result = frame->SetSize(static_cast<UINT>(image.width), static_cast<UINT>(image.height));
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    if (SUCCEEDED(result)) result = frame->SetPixelFormat(&format);
    // SetPixelFormat may succeed yet put another format in its argument; BGR bytes would then be
    // misread.
    if (FAILED(result) || format != GUID_WICPixelFormat24bppBGR) {
        error = Failure("PNG encoder set-up", result);
        return false;
    }
    // The encoder takes blue, green, red.
    const UINT stride = static_cast<UINT>(image.width) * 3;
    std::vector<uint8_t> bgr(image.pixels);
    // Two pixels are 6 bytes: i is 0, then 3, swapping bytes 0 with 2 and 3 with 5.
    for (size_t i = 0; i + 2 < bgr.size(); i += 3) std::swap(bgr[i], bgr[i + 2]);
    result = frame->WritePixels(static_cast<UINT>(image.height), stride, static_cast<UINT>(bgr.size()), bgr.data());
    // The frame must be committed before the encoder, which finishes the file.
    if (SUCCEEDED(result)) result = frame->Commit();
    if (SUCCEEDED(result)) result = encoder->Commit();
    HGLOBAL memory = nullptr;
    if (SUCCEEDED(result)) result = GetHGlobalFromStream(stream.p, &memory);
    STATSTG status{};
    // The memory block can be larger than what was written, so the length comes from the stream.
    if (SUCCEEDED(result)) result = stream->Stat(&status, STATFLAG_NONAME);
    if (FAILED(result)) {
        error = Failure("PNG encoding", result);
        return false;
    }
    const auto* bytes = static_cast<const uint8_t*>(GlobalLock(memory));
    out.assign(bytes, bytes + status.cbSize.QuadPart);
    GlobalUnlock(memory);
    return true;
}

bool DecodePngBytes(const std::vector<uint8_t>& png, core::RgbImage& picture, std::string& error) {
    PngFrame frame;
    Com<IWICFormatConverter> converter;
    HRESULT result = OpenPngFrame(png, frame);
    // No null check is needed: OpenPngFrame has already failed if there is no factory.
    if (SUCCEEDED(result)) result = Factory()->CreateFormatConverter(&converter);
    if (SUCCEEDED(result))
        result = converter->Initialize(frame.frame.p, GUID_WICPixelFormat24bppBGR, WICBitmapDitherTypeNone, nullptr, 0.0,
                                       WICBitmapPaletteTypeCustom);
    UINT width = 0, height = 0;
    if (SUCCEEDED(result)) result = converter->GetSize(&width, &height);
    if (SUCCEEDED(result)) {
        picture.width = static_cast<int>(width);
        picture.height = static_cast<int>(height);
        // Widening before multiplying keeps the product out of 32-bit arithmetic where size_t is
        // 64 bits.
        picture.pixels.assign(static_cast<size_t>(width) * height * 3, 0);
        // The null rectangle asks for the whole picture. If this fails, picture already has its
        // new size.
        result = converter->CopyPixels(nullptr, width * 3, static_cast<UINT>(picture.pixels.size()),
                                       picture.pixels.data());
    }
    if (FAILED(result)) {
        error = Failure("PNG decoding", result);
        return false;
    }
    // Back to the red, green, blue order that EncodePngBytes expects.
    for (size_t i = 0; i + 2 < picture.pixels.size(); i += 3) std::swap(picture.pixels[i], picture.pixels[i + 2]);
    return true;
}

}  // namespace platform
