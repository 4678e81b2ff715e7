// XML files a user opens: the grid's LoadFromXML (records as rows, or
// levels as rows, with or without field names; the first byte chooses) and
// the "Microsoft.XMLDOM" server's load with every node, attribute and text
// of the document read back as its users walk it. A bad file must give an
// exception of the library's own or the server's parse error.
#include "fuzz/FuzzSupport.h"
#include "grid/core/DedOzovedUrad.h"
#include "platform/automation/ComObj.h"

namespace {

// Reads what a walker reads of a node and its subtree; `budget` bounds
// the nodes visited.
void Walk(const Variant& node, int depth, int& budget)
{
    if (--budget < 0 || depth > 64)
        return;
    DispGet(node, u"nodeName");
    DispGet(node, u"nodeType");
    DispGet(node, u"text");
    DispGet(node, u"nodeValue");
    const Variant attributes = DispGet(node, u"attributes");
    if (!attributes.IsNull() && !attributes.IsEmpty()) {
        const int n = DispGet(attributes, u"length").AsInteger();
        for (int i = 0; i < n && budget > 0; ++i, --budget)
            DispGet(DispGet(attributes, u"item", { i }), u"text");
    }
    if (!DispGet(node, u"hasChildNodes").AsBoolean())
        return;
    const Variant children = DispGet(node, u"childNodes");
    const int n = DispGet(children, u"length").AsInteger();
    for (int i = 0; i < n && budget > 0; ++i)
        Walk(DispGet(children, u"item", { i }), depth + 1, budget);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::UsePrivateFolders();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::TInput in(data, size);
    const std::uint8_t choice = in.Byte();
    const String file = fuzz::InputFile("list.xml", in.Rest());
    {
        TDedOzovedUrad grid { nullptr };
        grid.SetFixedRows(choice & 4 ? 0 : 1);
        grid.SetSaveFixedCells(!(choice & 8));
        grid.SetQuoteEmptyCells(choice & 16);
        try {
            grid.LoadFromXML(file, choice & 1, choice & 2);
        } catch (const Exception&) {
        }
    }
    try {
        const Variant dom = CreateOleObject(u"Microsoft.XMLDOM");
        DispPut(dom, u"async", false);
        if (DispCall(dom, u"load", { file }).AsBoolean()) {
            int budget = 10000;
            const Variant top = DispGet(dom, u"childNodes");
            const int n = DispGet(top, u"length").AsInteger();
            for (int i = 0; i < n; ++i)
                Walk(DispGet(top, u"item", { i }), 0, budget);
            DispGet(DispGet(dom, u"documentElement"), u"xml");
        } else {
            DispPath(dom, { u"parseError", u"reason" });
        }
    } catch (const Exception&) {
    }
    return 0;
}
