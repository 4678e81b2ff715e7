// Documents a user opens (.docx, a zip package of XML parts) through the
// "word.application" server: every table cell and paragraph count read,
// then the grid appends its table after the bookmark "Here" (or after a
// new last paragraph) and saves the document over the file, as the grid's
// AppendToDoc does. A bad file must give an exception of the library's own.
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
    const String file = fuzz::InputFile("document.docx", std::string_view(reinterpret_cast<const char*>(data), size));
    Variant app;
    try {
        app = CreateOleObject(u"word.application");
        const Variant doc = DispCall(DispGet(app, u"Documents"), u"Open", { file });
        DispPath(doc, { u"Paragraphs", u"Count" });
        const Variant tables = DispGet(doc, u"Tables");
        const int count = DispGet(tables, u"Count").AsInteger();
        for (int t = 1; t <= count && t <= 8; ++t) {
            const Variant table = DispGet(tables, u"Item", { t });
            const int rows = DispGet(table, u"RowCount").AsInteger();
            const int cols = DispGet(table, u"ColumnCount").AsInteger();
            for (int r = 1; r <= rows && r <= 16; ++r)
                for (int c = 1; c <= cols && c <= 16; ++c)
                    DispPath(DispCall(table, u"Cell", { r, c }), { u"Range", u"Text" });
        }
    } catch (const Exception&) {
    }
    try {
        if (!app.IsEmpty())
            DispCall(app, u"Quit");
    } catch (const Exception&) {
    }
    TDedOzovedUrad grid { nullptr };
    grid.SetColCount(2);
    grid.SetRowCount(2);
    grid.SetCellEx(1, 1, u"cell");
    try {
        grid.AppendToDoc(file, u"Here");
    } catch (const Exception&) {
    }
    return 0;
}
