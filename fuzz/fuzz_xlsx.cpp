// Workbooks a user opens (.xlsx, a zip package of XML parts): the grid
// lists the sheets and loads the active one through the "Excel.Application"
// server, then the server itself opens the file, reads the first sheet's
// used range, writes a cell and saves the workbook over the file. A bad
// file must give an exception of the library's own.
#include "fuzz/FuzzSupport.h"
#include "grid/core/DedOzovedUrad.h"
#include "platform/automation/ComObj.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::UsePrivateFolders();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const String file = fuzz::InputFile("book.xlsx", std::string_view(reinterpret_cast<const char*>(data), size));
    {
        TDedOzovedUrad grid { nullptr };
        try {
            grid.GetXLSSheets(file);
        } catch (const Exception&) {
        }
        try {
            grid.LoadFromXLS(file);
        } catch (const Exception&) {
        }
    }
    Variant app;
    try {
        app = CreateOleObject(u"Excel.Application");
        const Variant book = DispCall(DispGet(app, u"WorkBooks"), u"Open", { file });
        const Variant sheet = DispGet(DispGet(book, u"WorkSheets"), u"Item", { 1 });
        DispGet(DispGet(sheet, u"UsedRange"), u"Value");
        DispPut(DispGet(sheet, u"Range", { String(u"B2") }), u"Value", Variant(String(u"written")));
        DispCall(book, u"Save");
    } catch (const Exception&) {
    }
    try {
        if (!app.IsEmpty())
            DispCall(app, u"Quit");
    } catch (const Exception&) {
    }
    return 0;
}
