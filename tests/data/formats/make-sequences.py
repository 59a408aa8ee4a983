# Writes biopython-seqs.fasta and biopython-seqs.nex with Biopython (/usr/bin/python3 make-sequences.py).
from Bio.Seq import Seq
from Bio.SeqRecord import SeqRecord
from Bio import SeqIO
from Bio.Nexus import Nexus

seqs = [
    ("alpha", "first sequence", "ACGTACGTAC" * 13 + "AC"),
    ("beta", "", "ACGTTCGTAC" * 13 + "A-"),
    ("gamma", "with n", "acgtnCGTAC" * 13 + "GG"),
]
records = [SeqRecord(Seq(s), id=i, description=d) for i, d, s in seqs]
SeqIO.write(records, "biopython-seqs.fasta", "fasta")

n = Nexus.Nexus()
n.datatype = "DNA"
aligned = [("alpha", "ACGTACGTAC"), ("beta two", "ACGT-CGTA?"), ("gamma", "ACGTRCGTAA")]
matrix = {name: Seq(s) for name, s in aligned}
n.taxlabels = [name for name, _ in aligned]
n.matrix = matrix
n.nchar = 10
n.ntax = 3
n.write_nexus_data("biopython-seqs.nex")
