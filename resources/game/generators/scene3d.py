"""A tiny flat-shaded 3D drawer for the surveillance pictures.

Rooms are built from boxes and flat quads, projected through a pinhole camera
and painted far to near with PIL. Large surfaces are cut into tiles so that
each tile gets its own share of the point lights: the tiles give floors and
walls their texture and the lights their pools, with no per-pixel renderer.
"""

import math

import numpy as np
from PIL import Image, ImageDraw


def rot(yaw=0.0, pitch=0.0, roll=0.0):
    """Rotation matrix from degrees: yaw about Y, then pitch about X, roll about Z."""
    y, p, r = (math.radians(a) for a in (yaw, pitch, roll))
    ry = np.array([[math.cos(y), 0, math.sin(y)], [0, 1, 0], [-math.sin(y), 0, math.cos(y)]])
    rx = np.array([[1, 0, 0], [0, math.cos(p), -math.sin(p)], [0, math.sin(p), math.cos(p)]])
    rz = np.array([[math.cos(r), -math.sin(r), 0], [math.sin(r), math.cos(r), 0], [0, 0, 1]])
    return ry @ rx @ rz


class Camera:
    """Pinhole camera; X right, Y up, Z forward in the world."""

    def __init__(self, pos, yaw, pitch, width, height, fov=78.0):
        self.pos = np.asarray(pos, dtype=float)
        self.world_to_cam = rot(yaw, pitch).T
        self.w, self.h = width, height
        self.f = (width / 2) / math.tan(math.radians(fov / 2))

    def to_cam(self, pts):
        return (np.asarray(pts, dtype=float) - self.pos) @ self.world_to_cam.T

    def project_cam(self, c):
        return np.stack([self.w / 2 + self.f * c[:, 0] / c[:, 2],
                         self.h / 2 - self.f * c[:, 1] / c[:, 2]], axis=1)

    def project(self, pts):
        return self.project_cam(self.to_cam(np.atleast_2d(pts)))

    def depth(self, pt):
        return float(np.linalg.norm(np.asarray(pt) - self.pos))


def clip_near(c, near=0.05):
    """Sutherland-Hodgman against the plane z = near, in camera space."""
    out = []
    n = len(c)
    for i in range(n):
        a, b = c[i], c[(i + 1) % n]
        ina, inb = a[2] >= near, b[2] >= near
        if ina:
            out.append(a)
        if ina != inb:
            t = (near - a[2]) / (b[2] - a[2])
            out.append(a + t * (b - a))
    return np.array(out)


class Lights:
    """Ambient light, one directional light and point lights with soft falloff."""

    def __init__(self, ambient=0.25, direction=(0.3, -1.0, 0.4), dir_power=0.3):
        self.ambient = ambient
        d = np.asarray(direction, dtype=float)
        self.direction = -d / np.linalg.norm(d)
        self.dir_power = dir_power
        self.points = []

    def point(self, pos, power, reach):
        self.points.append((np.asarray(pos, dtype=float), power, reach))
        return self

    def shade(self, p, n):
        level = self.ambient + self.dir_power * max(0.0, float(n @ self.direction))
        for lp, power, reach in self.points:
            d = lp - p
            dist = np.linalg.norm(d)
            level += power * max(0.0, float(n @ d) / (dist + 1e-9)) / (1.0 + (dist / reach) ** 2)
        return level


class Scene:
    """Collects polygons; draw() paints them far to near. Layer 0 (shell) is
    always under layer 1 (things fixed on the shell), which is under layer 2."""

    def __init__(self, cam, lights):
        self.cam, self.lights = cam, lights
        self.polys = []

    def quad(self, pts, albedo, layer=2, emissive=False, outline=None, normal=None, depth_bias=0.0):
        pts = np.asarray(pts, dtype=float)
        centre = pts.mean(axis=0)
        if normal is None:
            normal = np.cross(pts[1] - pts[0], pts[2] - pts[0])
            normal /= np.linalg.norm(normal) + 1e-12
        to_cam = self.cam.pos - centre
        if float(normal @ to_cam) <= 0:
            normal = -normal
        level = albedo if emissive else albedo * self.lights.shade(centre, normal)
        self.polys.append((layer, self.cam.depth(centre) + depth_bias, pts, level, outline))

    def tiled(self, origin, u, v, nu, nv, albedo, layer=0, jitter=0.0, seed=0, grout=None, skip=None):
        """A flat surface from origin along u and v, cut into nu x nv tiles."""
        r = np.random.default_rng(seed)
        origin, u, v = (np.asarray(a, dtype=float) for a in (origin, u, v))
        du, dv = u / nu, v / nv
        for i in range(nu):
            for j in range(nv):
                if skip and skip(i, j):
                    continue
                p0 = origin + du * i + dv * j
                a = albedo * (1.0 + r.uniform(-jitter, jitter))
                self.quad([p0, p0 + du, p0 + du + dv, p0 + dv], a, layer, outline=grout)

    def box(self, lo, hi, albedo, layer=2, rotation=None, pivot=None, faces=None):
        """An axis-aligned box from lo to hi, optionally turned about pivot."""
        lo, hi = np.asarray(lo, dtype=float), np.asarray(hi, dtype=float)
        corners = np.array([[x, y, z] for x in (lo[0], hi[0]) for y in (lo[1], hi[1]) for z in (lo[2], hi[2])])
        if rotation is not None:
            pv = (lo + hi) / 2 if pivot is None else np.asarray(pivot, dtype=float)
            corners = (corners - pv) @ rotation.T + pv
        centre = corners.mean(axis=0)
        sides = {
            "left": [0, 1, 3, 2], "right": [4, 6, 7, 5], "bottom": [0, 2, 6, 4],
            "top": [1, 5, 7, 3], "back": [0, 4, 5, 1], "front": [2, 3, 7, 6],
        }
        albedos = albedo if isinstance(albedo, dict) else {}
        for name, idx in sides.items():
            if faces and name not in faces:
                continue
            pts = corners[idx]
            c = pts.mean(axis=0)
            normal = c - centre
            normal /= np.linalg.norm(normal) + 1e-12
            if float(normal @ (self.cam.pos - c)) <= 0:
                continue  # faces away from the camera
            a = albedos.get(name, albedos.get("all", 0.5)) if albedos else albedo
            self.quad(pts, a, layer, normal=normal)

    def disc(self, centre, radius, albedo, layer=2, normal=(0, 0, 1), emissive=False, segments=16):
        n = np.asarray(normal, dtype=float)
        n /= np.linalg.norm(n)
        a = np.cross(n, [0, 1, 0] if abs(n[1]) < 0.9 else [1, 0, 0])
        a /= np.linalg.norm(a)
        b = np.cross(n, a)
        ang = np.linspace(0, 2 * np.pi, segments, endpoint=False)
        pts = [np.asarray(centre) + radius * (math.cos(t) * a + math.sin(t) * b) for t in ang]
        self.quad(pts, albedo, layer, emissive=emissive, normal=n)

    def draw(self, image):
        d = ImageDraw.Draw(image)
        for layer, depth, pts, level, outline in sorted(self.polys, key=lambda p: (p[0], -p[1])):
            c = clip_near(self.cam.to_cam(pts))
            if len(c) < 3:
                continue
            xy = [tuple(p) for p in self.cam.project_cam(c)]
            fill = int(np.clip(level * 255.0, 0, 255))
            d.polygon(xy, fill=fill, outline=None if outline is None else int(np.clip(level * outline * 255, 0, 255)))
        return image


def person(scene, feet, facing, phase=None, seated=False, albedo=0.18, head_albedo=0.35, lean=0.0):
    """A figure of boxes: legs swinging with the walking phase (radians), or
    seated. Facing is the yaw in degrees."""
    feet = np.asarray(feet, dtype=float)
    r = rot(facing)
    hip = 0.5 if seated else 0.9
    # Parts are built around the feet and turned as a whole.
    parts = []
    if seated:
        parts.append(((-0.18, hip - 0.05, 0.0), (0.18, hip + 0.05, 0.45), 0.0))
        parts.append(((-0.18, 0.0, 0.4), (-0.04, hip, 0.52), 0.0))
        parts.append(((0.04, 0.0, 0.4), (0.18, hip, 0.52), 0.0))
    else:
        swing = 0.0 if phase is None else 25.0 * math.sin(phase)
        parts.append(((-0.17, 0.0, -0.07), (-0.03, hip, 0.07), swing))
        parts.append(((0.03, 0.0, -0.07), (0.17, hip, 0.07), -swing))
    for lo, hi, angle in parts:
        lo, hi = np.asarray(lo), np.asarray(hi)
        pivot = np.array([0.0, hip, (lo[2] + hi[2]) / 2])
        corners = np.array([[x, y, z] for x in (lo[0], hi[0]) for y in (lo[1], hi[1]) for z in (lo[2], hi[2])])
        corners = (corners - pivot) @ rot(0, angle).T + pivot
        _box_from_corners(scene, corners @ r.T + feet, albedo)
    torso_lean = rot(0, -lean)
    torso = np.array([[x, y, z] for x in (-0.22, 0.22) for y in (hip, hip + 0.62) for z in (-0.11, 0.11)])
    torso = (torso - [0, hip, 0]) @ torso_lean.T + [0, hip, 0]
    _box_from_corners(scene, torso @ r.T + feet, albedo * 1.15)
    neck = np.array([0.0, hip + 0.62, 0.0])
    neck = (neck - [0, hip, 0]) @ torso_lean.T + [0, hip, 0]
    head = neck + [0, 0.14, 0]
    scene.disc(head @ r.T + feet, 0.12, head_albedo, normal=scene.cam.pos - (head @ r.T + feet))


def _box_from_corners(scene, corners, albedo):
    centre = corners.mean(axis=0)
    for idx in ([0, 1, 3, 2], [4, 6, 7, 5], [0, 2, 6, 4], [1, 5, 7, 3], [0, 4, 5, 1], [2, 3, 7, 6]):
        pts = corners[idx]
        c = pts.mean(axis=0)
        normal = c - centre
        normal /= np.linalg.norm(normal) + 1e-12
        if float(normal @ (scene.cam.pos - c)) > 0:
            scene.quad(pts, albedo, 2, normal=normal)


def render(scene, width, height, background=0):
    img = Image.new("L", (width, height), background)
    return scene.draw(img)
