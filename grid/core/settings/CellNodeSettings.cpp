/*
 * Publishes the properties of the node, typing-size and column-size settings, and implements the
 * node and column-size logic. Each object holds plain values and, when given one, a pointer to its
 * owning grid. Node setters that change what is drawn invalidate that grid, a node-column change
 * is refused while the grid holds nodes, and column-size changes call the grid's stretching at
 * once.
 */
#include "grid/core/settings/CellNodeSettings.h"

#include "grid/core/DedOzovedUrad.h"

QT_PUBLISHED(TCellNode, QT_PROP_T(Color, u"TColor"), QT_PROP(NodeType), QT_PROP_T(NodeColor, u"TColor"),
    QT_PROP(ExpandGlyph), QT_PROP(ExpandOne), QT_PROP(ContractGlyph), QT_PROP(ShowTree), QT_PROP(ShowTreeFull),
    QT_PROP(NodeIndent), QT_PROP_T(TreeColor, u"TColor"), QT_PROP(NodeColumn))
QT_PUBLISHED(TSizeWhileTyping, QT_PROP(Height), QT_PROP(Width))
QT_PUBLISHED(TColumnSize, QT_PROP(Save), QT_PROP(Key), QT_PROP(Section), QT_PROP(Stretch), QT_PROP(StretchColumn),
    QT_PROP(StretchAll), QT_PROP(SynchWithGrid), QT_PROP(SynchNormalCellsOnly), QT_PROP(Location), QT_PROP(Rows))

// ---- TCellNode ----

TCellNode::TCellNode(TDedOzovedUrad* AOwner)
    : FExpandGlyph(std::make_unique<TBitmap>())
    , FContractGlyph(std::make_unique<TBitmap>())
    , FOwner(AOwner)
{
}

TCellNode::~TCellNode() = default;

// Without an owner the change is only stored.
void TCellNode::InvalidateGrid()
{
    if (FOwner)
        FOwner->Invalidate();
}

void TCellNode::SetNodeColumn(int Value)
{
    // Setting the same column returns before the check, so it never raises, even while nodes
    // exist.
    if (Value == FNodeColumn)
        return;
    if (FOwner && FOwner->GetNodeCount() > 0)
        throw Exception(u"Cannot change node column when grid has nodes");
    FNodeColumn = Value;
}

// Copies every setting except the owner, and copies the glyphs into this object's own bitmaps. A
// source of another class is ignored, and the grid is not invalidated.
void TCellNode::Assign(TPersistent* Source)
{
    auto* S = dynamic_cast<TCellNode*>(Source);
    if (!S)
        return;
    FColor = S->FColor;
    FExpandOne = S->FExpandOne;
    FNodeType = S->FNodeType;
    FNodeColor = S->FNodeColor;
    FNodeIndent = S->FNodeIndent;
    FExpandGlyph->Assign(S->FExpandGlyph.get());
    FContractGlyph->Assign(S->FContractGlyph.get());
    FShowTree = S->FShowTree;
    FShowTreeFull = S->FShowTreeFull;
    FTreeColor = S->FTreeColor;
    FNodeColumn = S->FNodeColumn;
}

// ---- TColumnSize ----

void TColumnSize::Stretched()
{
    // Only a grid with a parent is stretched; StretchColumnInView turns the stored column into the
    // one passed on.
    if (FOwner && FOwner->GetParent())
        FOwner->ApplyColumnStretch(FOwner->StretchColumnInView(FStretchColumn), -1);
}

void TColumnSize::SetStretch(bool Value)
{
    // Stores and stretches for either value, even when it has not changed.
    FStretch = Value;
    Stretched();
}

void TColumnSize::SetStretchAll(bool Value)
{
    if (FStretchAll == Value)
        return;
    // Turning StretchAll on resets StretchColumn to -1. The last shown column is then passed on,
    // with no parent check.
    if (Value)
        FStretchColumn = -1;
    FStretchAll = Value;
    if (FOwner)
        FOwner->ApplyColumnStretch(ShownCols(*FOwner).Last(), -1);
}

void TColumnSize::Assign(TPersistent* Source)
{
    auto* S = dynamic_cast<TColumnSize*>(Source);
    if (!S)
        return;
    FRows = S->FRows;
    FSave = S->FSave;
    FKey = S->FKey;
    FSection = S->FSection;
    FStretch = S->FStretch;
    FStretchColumn = S->FStretchColumn;
    FSynchWithGrid = S->FSynchWithGrid;
    FSynchNormalCellsOnly = S->FSynchNormalCellsOnly;
    FLocation = S->FLocation;
}
