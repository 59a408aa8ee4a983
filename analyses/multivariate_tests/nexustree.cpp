/*
 * Turns a clustering tree or a neighbour-joining tree into Newick text by a recursive walk, left
 * subtree before right, that appends to a single string, and wraps such text in a Nexus file. The
 * two walks differ in where a branch length comes from: one subtracts the parent's level, the
 * other is handed the length by the parent.
 */
#include "analyses/multivariate_tests/nexustree.h"

#include <cctype>

std::string newickname(const std::string& name) {
    bool quote = false;
    for (const char ch : name) {
        // std::isspace is undefined for negative values, which a plain char can hold beyond ASCII.
        const auto c = static_cast<unsigned char>(ch);
        if (std::isspace(c) || c == ',' || c == '(' || c == ')' || c == ':' || c == ';' || c == '[' || c == ']' ||
            c == '\'' || c == '"') {
            quote = true;
            break;
        }
    }
    if (!quote)
        return name;
    // Doubling keeps an inner quote from ending the name: a'b becomes 'a''b'.
    std::string s = "'";
    for (const char ch : name) {
        s += ch;
        if (ch == '\'')
            s += '\'';
    }
    return s + "'";
}

namespace {

void writenexusnode(std::string& out, const clustertree::nodetype* node, double parentlevel, int bootn,
                    const Tlengthformat& format) {
    // A node lacking either child is written as a leaf.
    if (!node->left || !node->right) {
        out += newickname(node->name);
    } else {
        out += '(';
        writenexusnode(out, node->left.get(), node->level, bootn, format);
        out += ',';
        writenexusnode(out, node->right.get(), node->level, bootn, format);
        out += ')';
        if (bootn > 0)
            out += std::to_string(clustertree::support(node->numrep, bootn));
    }
    out += ':';
    out += format(node->level - parentlevel);
}

void writenexusnode(std::string& out, const njtree::nodetype* node, double length, const Tlengthformat& format) {
    if (!node->left || !node->right) {
        out += newickname(node->name);
    } else {
        out += '(';
        writenexusnode(out, node->left.get(), node->lbranchlength, format);
        out += ',';
        writenexusnode(out, node->right.get(), node->rbranchlength, format);
        out += ')';
    }
    out += ':';
    out += format(length);
}

} // namespace

std::string clusternewick(const clustertree::nodetype* root, int bootn, const Tlengthformat& format) {
    std::string out;
    // Passing the root's own level as its parent's makes its length 0.
    writenexusnode(out, root, root->level, bootn, format);
    return out;
}

std::string njnewick(const njtree::nodetype* root, const Tlengthformat& format) {
    std::string out;
    writenexusnode(out, root, 0.0, format);
    return out;
}

std::string nexusfile(const std::string& newick, const std::string& eol) {
    return "#NEXUS" + eol + "begin trees;" + eol + eol + "utree TAVO_cluster=" + eol + newick + ";" + eol + eol +
           "end;" + eol;
}
