#!/usr/bin/env python3
"""Plans of every statement the programs prepared, on a database with a site's history.

1. Record what the programs prepare with the server's trace, e.g. around a test run:
     fbtracemgr -se localhost:service_mgr -start -name auditoria -config trace.conf > trace.out
   where trace.conf enables `log_statement_prepare` with `max_sql_length = 65000`.
2. bench/auditoria_planos.py trace.out HOST:/path/year.fdb > planos.txt
Each distinct select, update or delete is prepared (never run) on the given database; the
report lists first those whose plan reads one of the growing tables whole (NATURAL).
Credentials come from ISC_USER / ISC_PASSWORD.
"""
import re
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

GROWING = ["VORAN_MOVTO", "FIN_MOVTO", "FIN_MOVTO_RATEIO", "FIN_MOVTO_BAIXA", "FAT_MOVTO", "FAT_MOVTO_ITEM",
           "FAT_MOVTO_FIN", "ACS_LOG", "ENTIDADE", "ENTIDADEFISICA", "ENTIDADEJURIDICA", "ENTIDADEENDERECO",
           "TELEFONEENTIDADE", "FIN_CAIXAOPERADOR", "VORAN_CONVENIORECEBER", "FAT_CONTRATO", "ACS_CREDENCIADO",
           "ACS_CRED_SMARTCARD", "ACS_SMARTCARD", "VORAN_CONTRATO_VEICULO", "ACS_LOG_SMARTCARD"]


def statements(trace_path):
    seen = {}
    block, sql, in_sql, program = [], [], False, ""
    with open(trace_path, encoding="utf-8", errors="replace") as f:
        for line in f:
            if "PREPARE_STATEMENT" in line:
                in_sql, sql, program = False, [], ""
                continue
            if line.startswith("\t/") and ":" in line and not line.startswith("\t/tmp"):
                program = line.strip().rsplit(":", 1)[0].rsplit("/", 1)[-1]
            if line.startswith("-------------------------------------------------------------------------------"):
                in_sql, sql = True, []
                continue
            if in_sql:
                if re.match(r"^\s+\d+ ms$", line):
                    text = " ".join(s.strip() for s in sql).strip()
                    seen.setdefault(text, set()).add(program)
                    in_sql = False
                else:
                    sql.append(line.rstrip("\n"))
    return seen


def plan(database, sql):
    script = "SET PLANONLY ON;\nSET PLAN ON;\n" + sql.replace("?", "NULL") + ";\n"
    out = subprocess.run(["isql-fb", "-q", database], input=script, capture_output=True, text=True)
    text = (out.stdout + out.stderr).strip()
    return " ".join(l.strip() for l in text.splitlines() if l.strip())


def natural_growing(text):
    hits = set()
    for m in re.finditer(r"\(?([A-Z_]+) NATURAL", text):
        alias = m.group(1)
        hits.add(alias)
    return hits


def main():
    trace, database = sys.argv[1], sys.argv[2]
    wanted = re.compile(r"^\s*(select|update|delete|with)\b", re.I)
    skip = re.compile(r"RDB\$|MON\$|SYS_VERSAODB_TRAVA|CURRENT_CONNECTION|from RDB|T_CRESCE", re.I)
    rows = []
    todo = [(sql, programs) for sql, programs in statements(trace).items() if wanted.match(sql) and not skip.search(sql)]
    with ThreadPoolExecutor(8) as pool:
        plans = list(pool.map(lambda item: plan(database, item[0]), todo))
    for (sql, programs), p in zip(todo, plans):
        nat = natural_growing(p)
        bad = [a for a in nat if any(re.search(r"\b%s\s+%s\b" % (t, a), sql, re.I) or a == t for t in GROWING)]
        rows.append((bool(bad), sorted(programs), sql, p))
    rows.sort(key=lambda r: (not r[0], r[2]))
    for bad, programs, sql, p in rows:
        print(("NATURAL " if bad else "ok      ") + ",".join(programs))
        print("  SQL:  " + sql)
        print("  PLAN: " + p)
        print()


if __name__ == "__main__":
    main()
