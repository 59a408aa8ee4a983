#!/usr/bin/env python3
"""Checks the graph steps of unitary-associations runs against networkx.

Reads the dump written by test_uapeers (one block per run) and prints one line per fault, then
"checked <runs>". Exit status 0 when every check holds."""
import sys

import networkx as nx


def blocks(lines):
    run = None
    for line in lines:
        f = line.split()
        if not f:
            continue
        if f[0] == "run":
            run = {"seed": f[1], "nodes": [], "cooc": [], "cliques": [], "F": [], "G": []}
        elif f[0] == "end":
            yield run
        elif f[0] == "N":
            run["N"] = int(f[1])
        elif f[0] == "node":
            run["nodes"].append(int(f[1]))
        elif f[0] == "cooc":
            run["cooc"].append((int(f[1]), int(f[2])))
        elif f[0] == "clique":
            run["cliques"].append(frozenset(int(t) for t in f[1:]))
        elif f[0] in ("F", "G"):
            run[f[0]].append((int(f[1]), int(f[2])))
        elif f[0] == "order":
            run["order"] = [int(v) for v in f[1:]]
        elif f[0] == "pathlen":
            run["pathlen"] = int(f[1])
        elif f[0] == "cycles":
            run["cycles"] = int(f[1])


def main():
    faults, runs = [], 0
    for r in blocks(open(sys.argv[1])):
        runs += 1
        s = r["seed"]
        g = nx.Graph()
        g.add_nodes_from(r["nodes"])
        g.add_edges_from(r["cooc"])
        maximal = {frozenset(c) for c in nx.find_cliques(g)}
        for c in r["cliques"]:
            if c not in maximal:
                faults.append(f"seed {s}: clique {sorted(c)} is not a maximal clique")
        nodes = range(1, r["N"] + 1)
        f = nx.DiGraph()
        f.add_nodes_from(nodes)
        f.add_edges_from(r["F"])
        incycles = sum(len(c) for c in nx.strongly_connected_components(f) if len(c) > 1)
        if incycles != r["cycles"]:
            faults.append(f"seed {s}: {r['cycles']} cliques in cycles, networkx {incycles}")
        d = nx.DiGraph()
        d.add_nodes_from(nodes)
        d.add_edges_from(r["G"])
        if not nx.is_directed_acyclic_graph(d):
            faults.append(f"seed {s}: cycles left")
            continue
        if not set(r["G"]) <= set(r["F"]):
            faults.append(f"seed {s}: arcs added by the cycle removal")
        order = list(nx.lexicographical_topological_sort(d))
        if order != r["order"]:
            faults.append(f"seed {s}: order {r['order']} networkx {order}")
        length = nx.dag_longest_path_length(d)
        if length != r["pathlen"]:
            faults.append(f"seed {s}: path length {r['pathlen']} networkx {length}")
    for line in faults:
        print(line)
    print(f"checked {runs}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
