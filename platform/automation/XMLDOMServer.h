#pragma once
// The "Microsoft.XMLDOM" automation server: its factory, and typed access to
// its own node objects for a walk over a large document that would
// otherwise make several calls by name per node.

#include <vector>

#include "platform/automation/ComObj.h"
#include "platform/automation/XMLDOM.h"

// A new document of the server (tests that put another server in its place
// put it back with this).
TComPtr<IDispatch> XMLDOMDocumentFactory();

// The node a variant holds when it is one of the server's nodes; a null
// node for anything else, other servers' objects included. What the node's
// members answer, the typed node answers too: nodeName is GetNodeName, text
// GetText, the attributes list GetAttributeName and GetAttributeValue by
// index, and childNodes XMLDOMChildNodes.
TXMLNode XMLDOMServerNode(const Variant& object);
// A node's children as its childNodes list has them: formatting whitespace
// between elements left out.
std::vector<TXMLNode> XMLDOMChildNodes(const TXMLNode& node);
