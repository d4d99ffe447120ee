#!/usr/bin/env python3
"""Writes the street props of the prefab kit and levels 3 to 10 of the catalogue.

Levels 1 and 2 are kept as they are; the others are built from their pieces (the van with its
collection and leave areas, the pile, the cash machines) on streets described below. Run from the
source tree: app/tools/level_gen/level_gen.py. The layout rules are in docs/levels.md.
"""
import copy
import json
import math
import os
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "assets")


def load(rel):
    with open(os.path.join(ROOT, rel)) as f:
        return json.load(f)


def save(rel, data):
    with open(os.path.join(ROOT, rel), "w") as f:
        f.write(json.dumps(data, indent=1) + "\n")


def mesh(shape, size, color, shadows=True):
    m = [{"type": "MeshFilter", "fields": {"_shape": shape, "_size": size}},
         {"type": "MeshRenderer", "fields": {"_color": color}}]
    if not shadows:
        m[1]["fields"]["_castShadows"] = False
    return m


def part(name, pos, shape, size, color, rot=None):
    o = {"name": name, "position": pos, "components": mesh(shape, size, color)}
    if rot:
        o["rotation"] = rot
    return o


def solid(size, center=(0, None, 0)):
    c = [0, size[1] / 2 if center[1] is None else center[1], 0]
    return [{"type": "BoxCollider", "fields": {"_center": c, "_size": size}}, {"type": "NavigationStatic"}]


# ---- the props of the kit: solid ones stand on the mesh as obstacles --------------------------------
PROPS = {
    "Bench": {"root": {"name": "Bench", "components": solid([1.6, 0.9, 0.6]), "children": [
        part("Seat", [0, 0.42, 0], "Box", [1.6, 0.08, 0.5], "#8B5A2B"),
        part("Back", [0, 0.72, 0.22], "Box", [1.6, 0.45, 0.07], "#8B5A2B"),
        part("Leg L", [-0.7, 0.2, 0], "Box", [0.08, 0.4, 0.45], "#3A3A3A"),
        part("Leg R", [0.7, 0.2, 0], "Box", [0.08, 0.4, 0.45], "#3A3A3A")]}},
    "Lamp": {"root": {"name": "Lamp", "components": solid([0.3, 4, 0.3]), "children": [
        part("Post", [0, 1.9, 0], "Cylinder", [0.14, 3.8, 0.14], "#2F3A40"),
        part("Arm", [0.3, 3.8, 0], "Box", [0.7, 0.08, 0.1], "#2F3A40"),
        part("Light", [0.6, 3.7, 0], "Sphere", [0.32, 0.32, 0.32], "#FFF3B0")]}},
    "Planter": {"root": {"name": "Planter", "components": solid([1.2, 1.3, 1.2]), "children": [
        part("Tub", [0, 0.3, 0], "Box", [1.2, 0.6, 1.2], "#B9A48A"),
        part("Bush", [0, 0.9, 0], "Sphere", [1.0, 0.8, 1.0], "#3E8E41")]}},
    "Bin": {"root": {"name": "Bin", "components": solid([0.6, 0.9, 0.6]), "children": [
        part("Body", [0, 0.42, 0], "Cylinder", [0.55, 0.84, 0.55], "#2E6B3A"),
        part("Lid", [0, 0.88, 0], "Cylinder", [0.6, 0.08, 0.6], "#1F4A28")]}},
    "ParkedCar": {"root": {"name": "ParkedCar", "components": solid([1.8, 1.4, 3.8]), "children": [
        part("Body", [0, 0.55, 0], "Box", [1.8, 0.7, 3.8], "#C0392B"),
        part("Cabin", [0, 1.1, -0.2], "Box", [1.6, 0.55, 2.0], "#D9E6F2"),
        part("Wheel FL", [-0.85, 0.3, 1.2], "Cylinder", [0.55, 0.2, 0.55], "#222222", [0, 0, 90]),
        part("Wheel FR", [0.85, 0.3, 1.2], "Cylinder", [0.55, 0.2, 0.55], "#222222", [0, 0, 90]),
        part("Wheel BL", [-0.85, 0.3, -1.2], "Cylinder", [0.55, 0.2, 0.55], "#222222", [0, 0, 90]),
        part("Wheel BR", [0.85, 0.3, -1.2], "Cylinder", [0.55, 0.2, 0.55], "#222222", [0, 0, 90])]}},
}

# The hose length pickup: a coil of spare hose the robber runs into (a solid collider, not on the
# navigation mesh, so he can walk up to it).
HOSE_COIL = {"root": {"name": "HoseCoil", "components": [
    {"type": "BoxCollider", "fields": {"_center": [0, 0.3, 0], "_size": [0.9, 0.6, 0.9]}},
    {"type": "LengthIncreaser", "fields": {"_playerLayer": 256, "_length": 5}}], "children": [
    part("Coil", [0, 0.12, 0], "Cylinder", [0.9, 0.24, 0.9], "#D62D20"),
    part("Coil Top", [0, 0.3, 0], "Cylinder", [0.78, 0.14, 0.78], "#E8483B"),
    part("Hole", [0, 0.32, 0], "Cylinder", [0.36, 0.16, 0.36], "#5A1410"),
    part("Nozzle", [0.42, 0.36, 0.1], "Box", [0.36, 0.12, 0.12], "#C9A13B"),
    part("Plus Bar", [0, 1.05, 0], "Box", [0.5, 0.14, 0.14], "#41D65A"),
    part("Plus Post", [0, 1.05, 0], "Box", [0.14, 0.5, 0.14], "#41D65A")]}}

# The guards of the levels see farther than they start to aim (the prefab's defaults, sight 4 and
# aim 5, would have a guard aim the moment it sees, never chase): sight 5.5 over 50 degrees, a chase
# that closes to 3.5 before the aim. The cone drawn is the cone that sees.
GUARD_TUNING = {"_scanRadius": 5.5, "_scanAngle": 50, "_aimDistance": 3.5}
GUARD_CONE = {"ViewRadius": 5.5, "ViewAngle": 50}

# ---- the levels -------------------------------------------------------------------------------------
# width: the street between the kerbs; machines: (x, z, money); walls: (x, z, size x, size z) block
# the way, sight and bullets; props: (prefab, x, z, turn); areas: extra collection areas
# (x, z); van: its x and z (its collection area sits 3.9 in front of it, the leave area at its side
# door); guards: one route per guard, its points (x, z) walked in order as a loop, the guard starting
# on the first one facing the second; pickup: where a hose length pickup lies (x, z).
LEVELS = [
    dict(name="Level_3", length=46, width=8, street="#8C8A86", pavement="#D8D2C4", left="#6FA8DC", right="#F6B26B",
         machines=[(-2.2, 9, 6), (2.2, 15, 8)], walls=[], areas=[], van=(-1.8, 25), guards=[[(-3.0, 18.5), (1.0, 18.5)]],
         props=[("Bench", -4.8, 4, 90), ("Lamp", 4.6, 8, 180), ("Lamp", -4.6, 14, 0), ("Bin", 4.8, 19, 0),
                ("Planter", 4.7, 24, 0)]),
    dict(name="Level_4", length=50, width=8, street="#77756F", pavement="#C9C2B0", left="#93C47D", right="#E06666",
         machines=[(-2.3, 7, 6), (2.4, 16, 10), (-2.4, 22, 6)], walls=[(-1.5, 12, 5, 0.6)], areas=[], van=(-1.8, 31), guards=[[(-3.4, 17.8), (0.6, 17.8)]],
         props=[("ParkedCar", 3.0, 4, 0), ("Lamp", -4.6, 10, 0), ("Bench", 4.8, 20, -90), ("Bin", -4.8, 26, 0)]),
    dict(name="Level_5", length=48, width=5.5, street="#9A8F80", pavement="#E3D5B8", left="#B4A7D6", right="#FFD966",
         machines=[(1.4, 8, 8), (-1.4, 15, 8), (1.4, 21, 6)], walls=[], areas=[], van=(-0.9, 30), guards=[[(-1.9, 18.0), (1.9, 18.0)]],
         props=[("Planter", 3.4, 4, 0), ("Planter", -3.4, 11, 0), ("Lamp", 3.4, 17, 180), ("Bin", -3.5, 24, 0)]),
    dict(name="Level_6", length=54, width=9, street="#6E7B83", pavement="#CBD3D8", left="#F9CB9C", right="#A2C4C9",
         machines=[(-3.0, 8, 6), (3.0, 10, 6), (-3.0, 19, 8), (3.0, 22, 8)], walls=[], areas=[(2.6, 15)],
         van=(-1.8, 33), guards=[[(-3.6, 25.2), (3.6, 25.2)]], pickup=(0.0, 16.5),
         props=[("ParkedCar", -3.3, 2, 0), ("Bench", 5.2, 6, -90), ("Lamp", -5.0, 14, 0), ("Planter", 5.1, 27, 0),
                ("Bin", -5.2, 26, 0)]),
    dict(name="Level_7", length=54, width=8, street="#8E7F74", pavement="#D9C7B8", left="#E6B8AF", right="#6D9EEB",
         machines=[(2.6, 7, 6), (-2.6, 14, 8), (2.6, 22, 8)], walls=[(-1.2, 10.5, 5.6, 0.6), (1.2, 18, 5.6, 0.6)],
         areas=[], van=(-1.8, 31), guards=[[(3.4, 15.2), (-1.0, 15.2)], [(-3.4, 20.6), (-3.4, 24.6), (0.0, 24.6)]],
         props=[("Lamp", -4.6, 5, 0), ("Bench", 4.8, 13, -90), ("Bin", -4.8, 21, 0), ("Planter", 4.7, 27, 0)]),
    dict(name="Level_8", length=52, width=5.5, street="#7D8A70", pavement="#D5DDC8", left="#E69138", right="#8E7CC3",
         machines=[(-1.4, 7, 6), (1.4, 12, 8), (-1.4, 18, 8), (1.4, 23, 6)], walls=[(1.0, 15, 3.5, 0.6)], areas=[],
         van=(-0.9, 31), guards=[[(2.1, 19.6), (-2.1, 19.6)], [(-2.2, 25.0), (2.2, 25.0)]],
         props=[("Planter", -3.4, 3, 0), ("Lamp", 3.4, 9, 180), ("Bin", -3.5, 14, 0), ("Planter", 3.4, 20, 0),
                ("Bench", -3.5, 25, 90)]),
    dict(name="Level_9", length=56, width=10, street="#5F6368", pavement="#BFC5CC", left="#FFE599", right="#76A5AF",
         machines=[(-2.4, 6, 6), (2.4, 9, 6), (0, 14, 10), (-2.4, 20, 8), (2.4, 23, 8)], walls=[],
         areas=[(-3.2, 13.5)], van=(-1.8, 33),
         guards=[[(1.5, 16.5), (4.5, 16.5)], [(-4.0, 25.5), (0.0, 27.0), (4.0, 25.5)]],
         props=[("ParkedCar", 3.8, 2, 0), ("Lamp", -5.6, 10, 0), ("Lamp", 5.6, 17, 180), ("Bench", -5.7, 26, 90),
                ("Bin", 5.7, 28, 0), ("Planter", -5.5, 3, 0)]),
    dict(name="Level_10", length=58, width=8, street="#6B5E62", pavement="#D6C9CF", left="#C27BA0", right="#93C47D",
         machines=[(-2.5, 6, 8), (2.5, 12, 8), (-2.5, 17, 10), (2.5, 23, 8), (-1.0, 27.5, 6)],
         walls=[(1.4, 9, 5.2, 0.6), (-1.4, 20, 5.2, 0.6)], areas=[(2.4, 17)], van=(-1.8, 35),
         guards=[[(0.0, 14.2), (3.6, 14.2)], [(0.6, 24.6), (3.6, 24.6)], [(-3.5, 29.3), (3.5, 29.3), (1.0, 31.6)]],
         props=[("Lamp", -4.6, 3, 0), ("Bench", 4.8, 6, -90), ("Bin", -4.8, 12, 0), ("Planter", 4.7, 28, 0),
                ("ParkedCar", 3.0, 32, 0)]),
]


def rename(obj, old, new):
    return json.loads(json.dumps(obj).replace('"' + old + '/', '"' + new + '/'))


def build(layout, base):
    name = layout["name"]
    pieces = {c["name"]: c for c in base["root"]["children"]}
    w, length = layout["width"], layout["length"]
    mid = length / 2 - 8
    kids = []
    kids.append({"name": "Street", "position": [0, 0, mid], "components":
                 mesh("Plane", [w, 1, length], layout["street"], False) +
                 [{"type": "BoxCollider", "fields": {"_center": [0, -0.5, 0], "_size": [40, 1, length + 16]}},
                  {"type": "NavigationStatic"}, {"type": "RopeCollider", "fields": {"friction": 1}}]})
    for side, colour in ((-1, layout["left"]), (1, layout["right"])):
        word = "Left" if side < 0 else "Right"
        kids.append({"name": word + " Pavement", "position": [side * (w / 2 + 0.75), 0.06, mid],
                     "components": mesh("Box", [1.5, 0.12, length], layout["pavement"])})
        kids.append({"name": word + " Kerb", "position": [side * (w / 2 + 0.04), 0.08, mid],
                     "components": mesh("Box", [0.08, 0.16, length], "#9E9E9E")})
        kids.append({"name": word + " Buildings", "position": [side * (w / 2 + 1.5 + 1.495), 1.6, mid],
                     "components": mesh("Box", [3, 3.2, length], colour) +
                     [{"type": "BoxCollider", "fields": {"_size": [3, 3.2, length]}}, {"type": "NavigationStatic"},
                      {"type": "RopeCollider"}]})
        # Shop fronts break the long walls into houses.
        for i, z in enumerate(range(-4, int(length) - 8, 7)):
            kids.append(part(f"{word} Door {i}", [side * (w / 2 + 1.49), 0.6, z + 2], "Box", [0.05, 1.2, 0.9],
                             "#5B3A29"))
            kids.append(part(f"{word} Window {i}", [side * (w / 2 + 1.49), 1.9, z + 4.5], "Box", [0.05, 0.8, 1.4],
                             "#DDEEFF"))
    for i, z in enumerate(range(-6, int(length) - 8, 5)):
        kids.append({"name": f"Lane {i}", "position": [0, 0.01, z],
                     "components": mesh("Box", [0.2, 0.02, 2.0], "#F2EFE2", False)})
    atms = []
    for i, (x, z, money) in enumerate(layout["machines"]):
        kids.append({"prefab": "prefabs/game/CashMachine", "name": f"ATM {i + 1}", "position": [x, 0, z],
                     "rotation": [0, 180, 0], "overrides": {"ATM": {"_moneyCount": money}}})
        atms.append({"object": f"{name}/ATM {i + 1}"})
    for i, (x, z, sx, sz) in enumerate(layout["walls"]):
        # A wall that meets a kerb runs on over the pavement into the house front: no way round it
        # behind the kerb, so the robber, and the hose after him, pass it by its one gap.
        half = w / 2
        lo, hi = x - sx / 2, x + sx / 2
        if hi >= half - 0.05:
            hi = half + 1.5
        if lo <= -half + 0.05:
            lo = -half - 1.5
        x, sx = round((lo + hi) / 2, 3), round(hi - lo, 3)
        # The hose goes round walls (a rope collider that lets it slide along, so a hose pulled
        # round a corner straightens rather than sticks).
        kids.append({"name": f"Wall {i + 1}", "layer": 11, "position": [x, 0.9, z],
                     "components": mesh("Box", [sx, 1.8, sz], "#A5483A") +
                     [{"type": "BoxCollider", "fields": {"_size": [sx, 1.8, sz]}}, {"type": "NavigationStatic"},
                      {"type": "RopeCollider", "fields": {"friction": 0}}]})
        kids.append(part(f"Wall {i + 1} Cap", [x, 1.84, z], "Box", [sx + 0.1, 0.08, sz + 0.1], "#D9D2C5"))
    for i, (prefab, x, z, turn) in enumerate(layout["props"]):
        kids.append({"prefab": "prefabs/props/" + prefab, "name": f"{prefab} {i + 1}", "position": [x, 0, z],
                     "rotation": [0, turn, 0]})
    # Guards: each route is an object of its own with the points as children (the guard walks, its
    # route stays), the guard on the first point facing the second.
    for i, route in enumerate(layout.get("guards", [])):
        rname = f"Guard {i + 1} Route"
        kids.append({"name": rname, "children": [{"name": f"P{k + 1}", "position": [x, 0, z]}
                                                  for k, (x, z) in enumerate(route)]})
        (x0, z0), (x1, z1) = route[0], route[1]
        yaw = round(math.degrees(math.atan2(x1 - x0, z1 - z0)), 1)
        kids.append({"prefab": "prefabs/EnemyGuard", "name": f"Guard {i + 1}", "position": [x0, 0, z0],
                     "rotation": [0, yaw, 0],
                     "overrides": {"EnemyController": dict(GUARD_TUNING, _patrolPoints=[
                         {"object": f"{name}/{rname}/P{k + 1}"} for k in range(len(route))]),
                                   "ViewCone:FieldOfView": GUARD_CONE}})
    if "pickup" in layout:
        x, z = layout["pickup"]
        kids.append({"prefab": "prefabs/game/HoseCoil", "name": "Hose Coil", "position": [x, 0, z]})
    vx, vz = layout["van"]
    dx, dz = vx - (-1.8), vz - 21
    for key in ("Van", "Collect Area", "Money Pile", "Leave Area"):
        p = rename(copy.deepcopy(pieces[key]), "Level_1", name)
        p["position"] = [round(p["position"][0] + dx, 3), p["position"][1], round(p["position"][2] + dz, 3)]
        kids.append(p)
    for i, (x, z) in enumerate(layout["areas"]):
        area = rename(copy.deepcopy(pieces["Collect Area"]), "Level_1", name)
        pile = rename(copy.deepcopy(pieces["Money Pile"]), "Level_1", name)
        area["name"] = f"Collect Area {i + 2}"
        pile["name"] = f"Money Pile {i + 2}"
        area_text = json.dumps(area).replace(f'"{name}/Collect Area/', f'"{name}/Collect Area {i + 2}/')
        area_text = area_text.replace(f'"{name}/Collect Area"', f'"{name}/Collect Area {i + 2}"')
        area_text = area_text.replace(f'"{name}/Money Pile"', f'"{name}/Money Pile {i + 2}"')
        area = json.loads(area_text)
        area["position"] = [x, 0.03, z]
        pile["position"] = [x + (1.9 if x < 0 else -1.9), 0.0, z]
        kids += [area, pile]
    root = copy.deepcopy(base["root"])
    root["name"] = name
    root["components"][0]["fields"]["_atms"] = atms
    root["children"] = kids
    return {"root": root}


def main():
    os.makedirs(os.path.join(ROOT, "prefabs/props"), exist_ok=True)
    for prop, data in PROPS.items():
        save(f"prefabs/props/{prop}.prefab.json", data)
    save("prefabs/game/HoseCoil.prefab.json", HOSE_COIL)
    base = load("levels/Level_1.prefab.json")
    for layout in LEVELS:
        save(f"levels/{layout['name']}.prefab.json", build(layout, base))
    container = load("settings/LevelContainer.asset.json")
    container["fields"]["_levels"] = [{"asset": f"levels/Level_{i}"} for i in range(1, 3 + len(LEVELS))]
    save("settings/LevelContainer.asset.json", container)
    return 0


if __name__ == "__main__":
    sys.exit(main())
