#!/usr/bin/env python3
"""Generates the REST client's C++ from the declaration tables.

Input: the files of src/restapi/decl/:
  *.models   one declaration per data-transfer model
  *.rest     one line per endpoint, grouped by resource class

Output (into --out, only files whose text changed are rewritten, so an
unchanged table does not rebuild anything):
  restapi/gen/models_fwd.h         forward declarations of every model, and
                                   SPROUT_EACH_GEN_MODEL(X) naming them all
  restapi/gen/models_<name>.h      the structs of one .models file
  restapi/gen/models_<n>.cpp       their JSON mapping, in four translation units
  restapi/models.h                 every model
  restapi/gen/<name>_resources.h   the resource classes of one .rest file
  restapi/gen/resources_<n>.cpp    the methods, in four translation units
  restapi/resources.h              every resource class

The formats are described at the top of each declaration file and in
docs/architecture.md. Every mistake in a table is reported with its file and
line, and nothing is written then.
"""

import argparse
import os
import re
import sys

SCALARS = {
    "int64": ("std::int64_t", " = 0"),
    "int32": ("std::int32_t", " = 0"),
    "bool": ("bool", " = false"),
    "double": ("double", " = 0"),
    "text": ("std::string", ""),
    "texts": ("std::vector<std::string>", ""),
    "values": ("nlohmann::json", ""),
    "dict": ("nlohmann::json", ""),
}

ARG_KINDS = {
    "int64": ("std::int64_t", "int64Text"),
    "int32": ("std::int32_t", "int32Text"),
    "bool": ("bool", "boolText"),
    "double": ("double", "doubleText"),
    "text": ("const std::string&", "textArg"),
    "json": ("const nlohmann::json&", None),
    "parts": ("const MultipartEntity&", None),
    "model": ("const AnyModel&", None),
}

VERBS = {"GET": "Get", "POST": "Post", "PUT": "Put", "DELETE": "Delete"}

SHARDS = 4

ROOT_SUFFIXES = {"_V2": "/v2", "_V3": "/v3", "_V4": "/v4", "_SM": "/sm"}

IDENT = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*$")


class DeclError(Exception):
    pass


class Where:
    def __init__(self, path, line):
        self.path, self.line = path, line

    def fail(self, message):
        raise DeclError(f"{self.path}:{self.line}: {message}")


def declaration_lines(path):
    """Yields (Where, text) for the lines that are not blank or comments."""
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            text = raw.split("#", 1)[0].rstrip()
            if text.strip():
                yield Where(path, number), text


# ---------------------------------------------------------------- models

class Field:
    def __init__(self, where, name, kind, target):
        self.where, self.name, self.kind, self.target = where, name, kind, target

    def cxx_type(self):
        if self.kind in SCALARS:
            return SCALARS[self.kind][0]
        if self.kind == "model":
            return f"std::shared_ptr<{self.target}>"
        return f"std::vector<std::shared_ptr<{self.target}>>"

    def same_type(self, other):
        return (self.kind, self.target) == (other.kind, other.target)


class Model:
    def __init__(self, where, name, base, group):
        self.where, self.name, self.base, self.group = where, name, base, group
        self.fields = []
        self.keys = None  # None: the model declares no key table of its own

    def own_fields(self, models):
        """The fields this struct declares: a field its base already has is
        the same field, listed again where the server's model repeats it."""
        inherited = {f.name: f for f in self.inherited_fields(models)}
        own = []
        for f in self.fields:
            if f.name in inherited:
                if not f.same_type(inherited[f.name]):
                    f.where.fail(f"{self.name}.{f.name} repeats a base field with another type")
                continue
            own.append(f)
        return own

    def inherited_fields(self, models):
        if not self.base:
            return []
        base = models[self.base]
        return base.inherited_fields(models) + base.own_fields(models)


def parse_models(path, group, models):
    current = None
    for where, text in declaration_lines(path):
        words = text.split()
        if not text[0].isspace():
            if words[0] != "model" or len(words) not in (2, 4) or (len(words) == 4 and words[2] != ":"):
                where.fail("expected 'model Name' or 'model Name : Base'")
            name = words[1]
            if name in models:
                where.fail(f"model {name} declared twice (first at {models[name].where.path}:{models[name].where.line})")
            current = Model(where, name, words[3] if len(words) == 4 else None, group)
            models[name] = current
            continue
        if current is None:
            where.fail("field outside a model")
        if words[0] == "keys":
            if current.keys is not None:
                where.fail(f"{current.name} has two key tables")
            current.keys = []
            for pair in words[1:]:
                field, _, key = pair.partition("=")
                if not field or not key:
                    where.fail(f"key entry '{pair}' is not field=key")
                current.keys.append((field, key, where))
            continue
        name, kind = words[0], words[1] if len(words) > 1 else ""
        if not IDENT.match(name):
            where.fail(f"'{name}' is not a field name")
        if kind in SCALARS and len(words) == 2:
            current.fields.append(Field(where, name, kind, None))
        elif kind in ("model", "list") and len(words) == 3:
            current.fields.append(Field(where, name, kind, words[2]))
        else:
            where.fail(f"field '{name}': expected one of {', '.join(SCALARS)}, 'model Name' or 'list Name'")
        if sum(1 for f in current.fields if f.name == name) > 1:
            where.fail(f"{current.name}.{name} declared twice")


def check_models(models):
    for m in models.values():
        if m.base and m.base not in models:
            m.where.fail(f"{m.name}: unknown base {m.base}")
        seen, b = {m.name}, m.base
        while b:
            if b in seen:
                m.where.fail(f"{m.name}: its bases form a cycle")
            seen.add(b)
            b = models[b].base
        for f in m.fields:
            if f.target and f.target not in models:
                f.where.fail(f"{m.name}.{f.name}: unknown model {f.target}")
        if m.keys is not None:
            names = {f.name for f in m.inherited_fields(models) + m.own_fields(models)}
            for field, _, where in m.keys:
                if field not in names:
                    where.fail(f"{m.name}: key table names {field}, which is no field")


def model_order(group_models, models):
    """Bases before the models that derive from them."""
    done, order = set(), []

    def visit(m):
        if m.name in done:
            return
        if m.base and models[m.base].group == m.group:
            visit(models[m.base])
        done.add(m.name)
        order.append(m)

    for m in group_models:
        visit(m)
    return order


def emit_model(m, models):
    out = []
    base = f" : {m.base}" if m.base else ""
    out.append(f"struct {m.name}{base} {{")
    own = m.own_fields(models)
    for f in own:
        init = SCALARS[f.kind][1] if f.kind in SCALARS else ""
        out.append(f"    {f.cxx_type()} {f.name}{init};")
    if m.keys is not None:
        if own:
            out.append("")
        out.append("    static const KeyTable& replacedKeyFromPropertyName()")
        out.append("    {")
        entries = ", ".join(f'{{ "{f}", "{k}" }}' for f, k, _ in m.keys)
        out.append(f"        static const KeyTable table {{ {entries} }};")
        out.append("        return table;")
        out.append("    }")
    out.append("};")
    bases = f"({m.base})" if m.base else "()"
    members = ", ".join(f.name for f in own)
    out.append(f"BOOST_DESCRIBE_STRUCT({m.name}, {bases}, ({members}))")
    return "\n".join(out)


# ------------------------------------------------------------- resources

class Endpoint:
    def __init__(self, where, resource, selector, verb, path, query, body, result):
        self.where, self.resource, self.selector = where, resource, selector
        self.verb, self.path, self.query, self.body, self.result = verb, path, query, body, result
        self.method, self.args = split_selector(where, selector)
        self.cxx_name = self.method


def split_selector(where, selector):
    if not selector.endswith("loadingView:completion:"):
        where.fail(f"selector {selector} does not end in loadingView:completion:")
    head = selector[: -len("loadingView:completion:")]
    if not head:
        where.fail("selector without an operation")
    if not head.endswith(":"):
        # An operation without arguments runs its name into "loadingView".
        return head + "loadingView", []
    keywords = head[:-1].split(":")
    first = keywords[0]
    cut = first.rfind("With")
    if cut <= 0 or not first[cut + 4:]:
        where.fail(f"selector {selector}: no 'With' before its first argument")
    lead = first[cut + 4:]
    args = [lead[0].lower() + lead[1:]] + keywords[1:]
    for a in args:
        if not IDENT.match(a):
            where.fail(f"selector {selector}: argument '{a}' is no name")
    return first, args


class Resource:
    def __init__(self, where, name, base):
        self.where, self.name, self.base = where, name, base
        self.kinds = {}
        self.endpoints = []


def parse_kind_line(where, words, kinds, models):
    kind = words[0]
    target = None
    if kind.startswith("model:"):
        kind, target = "model", kind[len("model:"):]
        if target not in models:
            where.fail(f"unknown model {target}")
    if kind not in ARG_KINDS:
        where.fail(f"unknown argument kind {kind}")
    for name in words[1:]:
        if not IDENT.match(name):
            where.fail(f"'{name}' is no argument name")
        kinds[name] = (kind, target)


def parse_rest(path, models, resources):
    defaults = {}
    current = None
    for where, text in declaration_lines(path):
        if "|" in text:
            if current is None:
                where.fail("endpoint outside a resource")
            cols = [c.strip() for c in text.split("|")]
            if len(cols) != 6:
                where.fail("an endpoint has six columns: selector | verb | path | query | body | result")
            selector, verb, path_t, query, body, result = cols
            query_names = [] if query == "-" else query.split()
            endpoint = Endpoint(where, current, selector, verb, path_t, query_names, body.split(), result.split())
            # Kind lines hold for the endpoints below them, so an argument
            # name can change its kind further down a class.
            endpoint.known_kinds = dict(current.kinds)
            current.endpoints.append(endpoint)
            continue
        words = text.split()
        if words[0] == "resource":
            if len(words) not in (2, 3) or (len(words) == 3 and words[2] != "search"):
                where.fail("expected 'resource Name' or 'resource Name search'")
            if words[1] in resources:
                where.fail(f"resource {words[1]} declared twice")
            current = Resource(where, words[1], "Search" if len(words) == 3 else "Api")
            current.kinds = dict(defaults)
            resources[words[1]] = current
            continue
        parse_kind_line(where, words, current.kinds if current else defaults, models)


def check_endpoint(e, models):
    w, r = e.where, e.resource
    kinds = {}
    for a in e.args:
        if a not in e.known_kinds:
            w.fail(f"argument {a} of {e.selector} has no kind in {r.name}")
        kinds[a] = e.known_kinds[a]
    if e.verb not in VERBS:
        w.fail(f"unknown verb {e.verb}")
    if not re.fullmatch(r"/[A-Za-z0-9_/{}.,-]*", e.path):
        w.fail(f"path {e.path} is not a path beginning with /")
    for suffix, root in ROOT_SUFFIXES.items():
        if r.name.endswith(suffix) and not e.path.startswith(root + "/"):
            w.fail(f"{r.name} paths begin with {root}")
    if r.base == "Search" and not e.path.startswith("/search/"):
        w.fail("search paths begin with /search/")
    placeholders = re.findall(r"\{([^}]*)\}", e.path)
    if "{" in re.sub(r"\{[A-Za-z0-9_]+\}", "", e.path) or "}" in re.sub(r"\{[A-Za-z0-9_]+\}", "", e.path):
        w.fail(f"malformed placeholder in {e.path}")
    used = []
    for p in placeholders:
        if p not in kinds:
            w.fail(f"placeholder {{{p}}} names no argument of {e.selector}")
        if kinds[p][0] not in ("int64", "int32", "bool", "double", "text"):
            w.fail(f"placeholder {{{p}}} needs a value argument")
        if p not in used:
            used.append(p)
    for q in e.query:
        if q == "sessionKey":
            w.fail("sessionKey is always last and is not listed")
        if q not in kinds:
            w.fail(f"query parameter {q} names no argument of {e.selector}")
        if kinds[q][0] not in ("int64", "int32", "bool", "double", "text"):
            w.fail(f"query parameter {q} needs a value argument")
        if q in used:
            w.fail(f"{q} is used twice")
        used.append(q)
    body = e.body
    if body == ["none"]:
        e.body_kind, e.body_arg = "none", None
    else:
        if len(body) != 2 or body[0] not in ("model", "json", "text", "parts"):
            w.fail("body is none, 'model arg', 'json arg', 'text arg' or 'parts arg'")
        e.body_kind, e.body_arg = body
        if e.body_arg not in kinds:
            w.fail(f"body {e.body_arg} names no argument of {e.selector}")
        wanted = {"model": "model", "json": "json", "text": "text", "parts": "parts"}[e.body_kind]
        if kinds[e.body_arg][0] != wanted:
            w.fail(f"a {e.body_kind} body needs a {wanted} argument")
        if e.body_arg in used:
            w.fail(f"{e.body_arg} is used twice")
        used.append(e.body_arg)
        if e.verb in ("GET", "DELETE"):
            w.fail(f"{e.verb} sends no body")
        if e.body_kind == "parts" and e.verb != "POST":
            w.fail("multipart bodies go by POST")
    unused = [a for a in e.args if a not in used]
    if unused:
        w.fail(f"argument {', '.join(unused)} of {e.selector} reaches no part of the request")
    res = e.result
    if res[0] in ("none", "text", "int", "dict") and len(res) == 1:
        e.result_kind, e.result_model = res[0], None
    elif res[0] in ("model", "list") and len(res) == 2:
        if res[1] not in models:
            w.fail(f"unknown model {res[1]}")
        e.result_kind, e.result_model = res
    else:
        w.fail("result is none, text, int, dict, 'model Name' or 'list Name'")
    e.kinds = kinds


def param_type(kind):
    k, target = kind
    if k == "model" and target:
        return f"const std::shared_ptr<{target}>&"
    return ARG_KINDS[k][0]


def completion_type(e):
    return {
        "none": "DoneCompletion",
        "text": "TextCompletion",
        "int": "IntCompletion",
        "dict": "DictionaryCompletion",
        "model": f"ModelCompletion<{e.result_model}>",
        "list": f"ListCompletion<{e.result_model}>",
    }[e.result_kind]


def lower_camel_selector(selector):
    parts = [p for p in selector.split(":") if p]
    return parts[0] + "".join(p[0].upper() + p[1:] for p in parts[1:])


def name_methods(r):
    """Methods are named by the selector's first keyword; two selectors of one
    class that would then clash (same name, same parameters) take their whole
    selector instead."""
    by_name = {}
    for e in r.endpoints:
        e.params = [param_type(e.kinds[a]) for a in e.args]
        by_name.setdefault(e.method, []).append(e)
    for name, group in by_name.items():
        if len(group) < 2:
            continue
        signatures = {}
        for e in group:
            signatures.setdefault(tuple(e.params), []).append(e)
        for same in signatures.values():
            if len(same) > 1:
                for e in same:
                    e.cxx_name = lower_camel_selector(e.selector)
    names = {}
    for e in r.endpoints:
        key = (e.cxx_name, tuple(e.params))
        if key in names:
            e.where.fail(f"{r.name}: {e.selector} repeats {names[key].selector}")
        names[key] = e


def declaration(e):
    params = [f"{t} {a}" for t, a in zip(e.params, e.args)]
    params += ["const LoadingView& loadingView", f"{completion_type(e)} completion"]
    return params


def value_text(e, name):
    kind = e.kinds[name][0]
    return f"{ARG_KINDS[kind][1]}({name})"


def emit_endpoint(e):
    r = e.resource
    lines = [f"void {r.name}::{e.cxx_name}({', '.join(declaration(e))})", "{"]
    verb = VERBS[e.verb]
    if e.body_kind == "parts":
        verb = "PostMultipart"
    placeholders = []
    for p in re.findall(r"\{([A-Za-z0-9_]+)\}", e.path):
        if p not in placeholders:
            placeholders.append(p)
    fills = ", ".join(f'{{ "{p}", {value_text(e, p)} }}' for p in placeholders)
    query = ", ".join(f'{{ "{q}", {value_text(e, q)} }}' for q in e.query)
    if e.body_kind == "none":
        body = "RestBody::none()"
    elif e.body_kind == "model":
        body = f"modelBody({e.body_arg})"
    elif e.body_kind == "json":
        body = f"RestBody::rawJson({e.body_arg})"
    elif e.body_kind == "text":
        body = f"RestBody::rawText({e.body_arg})"
    else:
        body = f"RestBody::multipart({e.body_arg})"
    call = {
        "none": "callNone", "text": "callText", "int": "callInt", "dict": "callDictionary",
        "model": f"callModel<{e.result_model}>", "list": f"callList<{e.result_model}>",
    }[e.result_kind]
    lines.append(f"    {call}({{ RestVerb::{verb}, RestBase::{r.base}, \"{e.path}\",")
    lines.append(f"            {{ {fills} }},".replace("{  }", "{}"))
    lines.append(f"            {{ {query} }},".replace("{  }", "{}"))
    lines.append(f"            {body} }},")
    lines.append("        loadingView, std::move(completion));")
    lines.append("}")
    return "\n".join(lines)


def emit_resource_class(r):
    out = [f"class {r.name} {{", "public:", f"    {r.name}() = delete;", ""]
    for e in r.endpoints:
        out.append(f"    // {e.verb} {e.path}")
        params = declaration(e)
        out.append(f"    static void {e.cxx_name}({params[0]}" + ("," if len(params) > 1 else ""))
        for i, p in enumerate(params[1:], 2):
            out.append(f"        {p}" + ("," if i < len(params) else ");"))
        if len(params) == 1:
            out[-1] += ");"
    out.append("};")
    return "\n".join(out)


# ---------------------------------------------------------------- output

BANNER = "// Generated by tools/restapi_gen/restapi_gen.py from src/restapi/decl/{src}; do not edit.\n"


def write_if_changed(path, text, written):
    written.append(path)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def generate(decl_files, out_dir):
    models, resources = {}, {}
    model_groups, rest_groups = [], []
    paths = sorted(decl_files)
    for path in paths:
        if not path.endswith((".models", ".rest")):
            raise DeclError(f"{path}: unknown declaration file")
    for path in (p for p in paths if p.endswith(".models")):
        stem = os.path.splitext(os.path.basename(path))[0]
        before = set(models)
        parse_models(path, stem, models)
        model_groups.append((stem, os.path.basename(path), [models[n] for n in models if n not in before]))
    check_models(models)
    for path in (p for p in paths if p.endswith(".rest")):
        stem = os.path.splitext(os.path.basename(path))[0]
        before = set(resources)
        parse_rest(path, models, resources)
        rest_groups.append((stem, os.path.basename(path), [resources[n] for n in resources if n not in before]))
    for r in resources.values():
        for e in r.endpoints:
            check_endpoint(e, models)
        name_methods(r)

    written = []
    gen = os.path.join(out_dir, "restapi", "gen")
    fwd = ["#pragma once", "", "namespace sprout {", ""]
    fwd += [f"struct {n};" for n in sorted(models)]
    fwd += ["", "}", "",
            "// Every model, for code that visits them all (fuzzing, round trips):",
            "// SPROUT_EACH_GEN_MODEL(X) expands to X(GenA) X(GenB) ...",
            "#define SPROUT_EACH_GEN_MODEL(X) \\"]
    fwd += [f"    X({n}) \\" for n in sorted(models)]
    fwd += ["", ""]
    write_if_changed(os.path.join(gen, "models_fwd.h"), BANNER.format(src="*.models") + "\n".join(fwd), written)

    group_of = {m.name: stem for stem, _, ms in model_groups for m in ms}
    for stem, src, ms in model_groups:
        includes = sorted({group_of[m.base] for m in ms if m.base and group_of[m.base] != stem})
        text = [BANNER.format(src=src) + "#pragma once", "", '#include "restapi/gen/models_fwd.h"']
        text += [f'#include "restapi/gen/models_{i}.h"' for i in includes]
        text += ['#include "restapi/model_support.h"', "", "namespace sprout {", ""]
        for m in model_order(ms, models):
            text += [emit_model(m, models), ""]
        text += ["}", ""]
        write_if_changed(os.path.join(gen, f"models_{stem}.h"), "\n".join(text), written)
    # The mapping of every model, instantiated once, spread over a few units.
    mshards = [[] for _ in range(SHARDS)]
    msizes = [0] * SHARDS
    for m in sorted(models.values(), key=lambda m: (-len(m.fields), m.name)):
        i = msizes.index(min(msizes))
        mshards[i].append(m)
        msizes[i] += len(m.fields) + 1
    for i, ms in enumerate(mshards, 1):
        text = [BANNER.format(src="*.models") + '#include "restapi/model_mapping_impl.h"',
                '#include "restapi/models.h"', "", "namespace sprout {", ""]
        for m in sorted(ms, key=lambda m: m.name):
            text.append(f"template std::shared_ptr<{m.name}> newModel<{m.name}>();")
            text.append(f"template std::shared_ptr<{m.name}> modelFromJson<{m.name}>(const nlohmann::json&);")
            text.append(f"template std::vector<std::shared_ptr<{m.name}>> modelsFromJson<{m.name}>(const nlohmann::json&);")
            text.append(f"template nlohmann::json modelToJson<{m.name}>(const {m.name}&);")
            text.append(f"template RestBody modelBody<{m.name}>(const std::shared_ptr<{m.name}>&);")
            text.append(f"template std::shared_ptr<{m.name}> replyModel<{m.name}>(const RestReply&);")
            text.append(f"template std::optional<std::vector<std::shared_ptr<{m.name}>>> replyList<{m.name}>(const RestReply&);")
        text += ["", "}", ""]
        write_if_changed(os.path.join(gen, f"models_{i}.cpp"), "\n".join(text), written)
    umbrella = [BANNER.format(src="*.models") + "#pragma once", ""]
    umbrella += [f'#include "restapi/gen/models_{stem}.h"' for stem, _, _ in model_groups]
    write_if_changed(os.path.join(out_dir, "restapi", "models.h"), "\n".join(umbrella) + "\n", written)

    for stem, src, rs in rest_groups:
        header = [BANNER.format(src=src) + "#pragma once", "", '#include "restapi/gen/models_fwd.h"',
                  '#include "restapi/rest_types.h"', "", "namespace sprout {", ""]
        for r in rs:
            header += [emit_resource_class(r), ""]
        header += ["}", ""]
        write_if_changed(os.path.join(gen, f"{stem}_resources.h"), "\n".join(header), written)
    # The methods go into a fixed number of translation units of about equal
    # size: few enough for a fast clean build, enough for two cores.
    shards = [[] for _ in range(SHARDS)]
    sizes = [0] * SHARDS
    for stem, src, rs in sorted(rest_groups, key=lambda g: -sum(len(r.endpoints) for r in g[2])):
        i = sizes.index(min(sizes))
        shards[i].append((stem, src, rs))
        sizes[i] += sum(len(r.endpoints) for r in rs)
    for i, groups in enumerate(shards, 1):
        srcs = ", ".join(src for _, src, _ in sorted(groups))
        body = [BANNER.format(src=srcs or "nothing")]
        body += [f'#include "restapi/gen/{stem}_resources.h"' for stem, _, _ in sorted(groups)]
        body += ["", '#include "restapi/endpoint.h"', "",
                 "#include <utility>", "", "namespace sprout {", ""]
        for _, _, rs in sorted(groups, key=lambda g: g[0]):
            for r in rs:
                for e in r.endpoints:
                    body += [emit_endpoint(e), ""]
        body += ["}", ""]
        write_if_changed(os.path.join(gen, f"resources_{i}.cpp"), "\n".join(body), written)
    umbrella = [BANNER.format(src="*.rest") + "#pragma once", ""]
    umbrella += [f'#include "restapi/gen/{stem}_resources.h"' for stem, _, _ in rest_groups]
    write_if_changed(os.path.join(out_dir, "restapi", "resources.h"), "\n".join(umbrella) + "\n", written)
    return models, resources


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", required=True, help="folder that receives restapi/...")
    parser.add_argument("--summary", action="store_true", help="print the number of models and endpoints")
    parser.add_argument("decl", nargs="+")
    args = parser.parse_args()
    try:
        models, resources = generate(args.decl, args.out)
    except DeclError as error:
        print(f"restapi_gen: {error}", file=sys.stderr)
        return 1
    if args.summary:
        endpoints = sum(len(r.endpoints) for r in resources.values())
        print(f"{len(models)} models, {len(resources)} resources, {endpoints} endpoints")
    return 0


if __name__ == "__main__":
    sys.exit(main())
